// DllRegisterServer and DllUnregisterServer: the type library, the control
// class with its ProgID and the property page, under HKEY_CLASSES_ROOT.
// Registering again overwrites the same keys; unregistering removes them whole.
#include <olectl.h>

#include <string>

#include "com_ids.h"
#include "module.h"

namespace ondex::com {
namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return text;
}

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool ok = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

bool DeleteTree(const std::wstring& key) {
    const LSTATUS rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool KeyExists(const std::wstring& key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

bool RegisterClasses() {
    const std::wstring path = ModulePath();
    const std::wstring control = L"CLSID\\" + GuidText(CLSID_OndexCtrl);
    const std::wstring page = L"CLSID\\" + GuidText(CLSID_OndexPropPage);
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

bool UnregisterClasses() {
    return DeleteTree(L"CLSID\\" + GuidText(CLSID_OndexCtrl)) && DeleteTree(kProgId) &&
           DeleteTree(L"CLSID\\" + GuidText(CLSID_OndexPropPage)) && DeleteTree(kPageProgId);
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
    const std::wstring libKey = L"TypeLib\\" + GuidText(LIBID_BreloOndexLib);
    // A library that is not registered (any more) is no failure.
    if (FAILED(UnRegisterTypeLib(LIBID_BreloOndexLib, kLibMajor, kLibMinor, kLibLcid, SYS_WIN64)) && KeyExists(libKey)) {
        return SELFREG_E_TYPELIB;
    }
    return UnregisterClasses() ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
