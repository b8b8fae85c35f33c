#pragma once
// Every identifier a host or the registry sees of the control. The GUIDs are
// defined once, in breloondex.idl; widl's header and GUID file carry them
// here (LIBID_BreloOndexLib, IID_IOndexCtrl, DIID__DOndexCtrlEvents,
// CLSID_OndexCtrl, CLSID_OndexPropPage).
#include <windows.h>
#include <ocidl.h>

#include "breloondex_com.h"

namespace ondex::com {

inline constexpr wchar_t kProgId[] = L"BreloOndex.OndexCtrl.1";
inline constexpr wchar_t kTypeName[] = L"BreloOndex Control";
inline constexpr wchar_t kPageProgId[] = L"ONDEX.OndexPropPage.1";
inline constexpr wchar_t kPageName[] = L"BreloOndex Property Page";
inline constexpr WORD kLibMajor = 4;
inline constexpr WORD kLibMinor = 42;
inline constexpr LCID kLibLcid = 0x0407;
// Recompose on resize, cannot link inside, inside-out, activate when visible,
// set client site first.
inline constexpr DWORD kMiscStatus = 0x20191;
inline constexpr DISPID kDispTraceEvent = 1;
// Posted to the control's message-only window while trace events wait.
inline constexpr UINT WM_TRACE_EVENT = WM_APP + 0x65;

// Resource ids (breloondex.rc).
inline constexpr int kIdsPageTitle = 200;
inline constexpr int kIdPageDialog = 201;
inline constexpr int kIdToolboxBitmap = 1;

}  // namespace ondex::com
