// DllRegisterServer and DllUnregisterServer: the type library, the control
// class with its ProgID and the property page, under HKEY_CLASSES_ROOT in the
// registry view of the DLL's own bitness, so that the 32-bit and the 64-bit
// DLL can be registered side by side. Registering again overwrites the same
// keys. Unregistering removes the DLL's own keys whole; the keys both views
// share stay while the other bitness's DLL is registered.
#include <olectl.h>

#include <sstream>
#include <string>

#include "com_ids.h"
#include "module.h"

namespace ondex::com {
namespace {

#ifdef _WIN64
constexpr REGSAM kOwnView = KEY_WOW64_64KEY, kOtherView = KEY_WOW64_32KEY;
constexpr SYSKIND kSysKind = SYS_WIN64;
#else
constexpr REGSAM kOwnView = KEY_WOW64_32KEY, kOtherView = KEY_WOW64_64KEY;
constexpr SYSKIND kSysKind = SYS_WIN32;
#endif

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return text;
}

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | kOwnView, nullptr, &h, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool ok = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

bool DeleteTree(const std::wstring& key) {
    HKEY h = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, DELETE | KEY_READ | KEY_WRITE | kOwnView, &h);
    if (rc == ERROR_FILE_NOT_FOUND) return true;
    if (rc != ERROR_SUCCESS) return false;
    rc = RegDeleteTreeW(h, nullptr);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS) return false;
    rc = RegDeleteKeyExW(HKEY_CLASSES_ROOT, key.c_str(), kOwnView, 0);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool KeyExists(const std::wstring& key, REGSAM view = kOwnView) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

std::wstring ControlKey() { return L"CLSID\\" + GuidText(CLSID_OndexCtrl); }
std::wstring PageKey() { return L"CLSID\\" + GuidText(CLSID_OndexPropPage); }

// The type library's entry of this bitness: TypeLib\{libid}\4.2a\407\win32 or win64.
std::wstring OwnTypeLibKey() {
    std::wostringstream key;
    key << L"TypeLib\\" << GuidText(LIBID_BreloOndexLib) << std::hex << L"\\" << kLibMajor << L"." << kLibMinor << L"\\"
        << kLibLcid << (kSysKind == SYS_WIN64 ? L"\\win64" : L"\\win32");
    return key.str();
}

bool RegisterClasses() {
    const std::wstring path = ModulePath();
    const std::wstring control = ControlKey();
    const std::wstring page = PageKey();
    const std::wstring progId = kProgId;
    const std::wstring pageProgId = kPageProgId;
    return SetValue(control, nullptr, kTypeName) && SetValue(control + L"\\InprocServer32", nullptr, path) &&
           SetValue(control + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           SetValue(control + L"\\ProgID", nullptr, progId) && SetValue(control + L"\\Control", nullptr, L"") &&
           SetValue(control + L"\\Insertable", nullptr, L"") && SetValue(control + L"\\MiscStatus", nullptr, L"0") &&
           SetValue(control + L"\\MiscStatus\\1", nullptr, std::to_wstring(kMiscStatus)) &&
           SetValue(control + L"\\TypeLib", nullptr, GuidText(LIBID_BreloOndexLib)) &&
           SetValue(control + L"\\Version", nullptr, std::to_wstring(kLibMajor) + L"." + std::to_wstring(kLibMinor)) &&
           SetValue(control + L"\\ToolboxBitmap32", nullptr, path + L", " + std::to_wstring(kIdToolboxBitmap)) &&
           SetValue(control + L"\\Verb\\0", nullptr, L"&Edit,0,2") &&
           SetValue(control + L"\\Verb\\" + std::to_wstring(OLEIVERB_PROPERTIES), nullptr, L"&Properties...,0,2") &&
           SetValue(progId, nullptr, kTypeName) && SetValue(progId + L"\\CLSID", nullptr, GuidText(CLSID_OndexCtrl)) &&
           SetValue(progId + L"\\Insertable", nullptr, L"") && SetValue(page, nullptr, kPageName) &&
           SetValue(page + L"\\InprocServer32", nullptr, path) &&
           SetValue(page + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           SetValue(page + L"\\ProgID", nullptr, pageProgId) && SetValue(pageProgId, nullptr, kPageName) &&
           SetValue(pageProgId + L"\\CLSID", nullptr, GuidText(CLSID_OndexPropPage));
}

}  // namespace
}  // namespace ondex::com

using namespace ondex::com;

extern "C" {

STDAPI DllRegisterServer() {
    ITypeLib* lib = nullptr;
    if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_REGISTER, &lib))) return SELFREG_E_TYPELIB;
    lib->Release();
    return RegisterClasses() ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    // 64-bit Windows keeps the class and interface keys per view, and one
    // key for both views of each ProgID and of the type library, whose
    // entries per bitness are its win32 and win64 keys.
    if (!DeleteTree(ControlKey()) || !DeleteTree(PageKey())) return SELFREG_E_CLASS;
    if (KeyExists(ControlKey(), kOtherView)) {
        // The other bitness's DLL stays registered: only this bitness's entries go.
        return DeleteTree(OwnTypeLibKey()) && DeleteTree(L"Interface\\" + GuidText(IID_IOndexCtrl)) &&
                       DeleteTree(L"Interface\\" + GuidText(DIID__DOndexCtrlEvents))
                   ? S_OK
                   : SELFREG_E_TYPELIB;
    }
    // The last registration: the system removes what registering the type
    // library wrote. One no longer registered is no failure.
    if (FAILED(UnRegisterTypeLib(LIBID_BreloOndexLib, kLibMajor, kLibMinor, kLibLcid, kSysKind)) && KeyExists(OwnTypeLibKey())) {
        return SELFREG_E_TYPELIB;
    }
    return DeleteTree(kProgId) && DeleteTree(kPageProgId) ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
