#include "property_page.h"

#include <cstring>

#include "com_ids.h"

namespace ondex::com {
namespace {

INT_PTR CALLBACK PageDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The dialog's size in pixels: its 250 x 62 dialog units in the dialog's font.
SIZE PageSize() {
    // A child dialog needs a parent; the desktop serves for a hidden probe.
    HWND probe = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(kIdPageDialog), GetDesktopWindow(), PageDialogProc, 0);
    RECT r{0, 0, 250, 62};
    if (probe) {
        MapDialogRect(probe, &r);
        DestroyWindow(probe);
    }
    return {r.right, r.bottom};
}

LPOLESTR CopyToTaskMemory(const wchar_t* text) {
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (out) std::memcpy(out, text, bytes);
    return out;
}

}  // namespace

PropertyPage::~PropertyPage() {
    Deactivate();
    ReleaseObjects();
    if (site_) site_->Release();
}

STDMETHODIMP PropertyPage::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage)) {
        *out = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site) {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (dialog_) return E_UNEXPECTED;
    dialog_ = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(kIdPageDialog), parent, PageDialogProc, 0);
    if (!dialog_) return E_FAIL;
    if (rect) Move(rect);
    return S_OK;
}

STDMETHODIMP PropertyPage::Deactivate() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
    return S_OK;
}

STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    wchar_t title[64] = L"";
    LoadStringW(ModuleInstance(), kIdsPageTitle, title, static_cast<int>(std::size(title)));
    info->cb = sizeof *info;
    info->pszTitle = CopyToTaskMemory(title);
    info->size = PageSize();
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP PropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    ReleaseObjects();
    if (count == 0) return S_OK;
    if (!objects) return E_POINTER;
    objects_ = static_cast<IUnknown**>(CoTaskMemAlloc(sizeof(IUnknown*) * count));
    if (!objects_) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i) {
        objects_[i] = objects[i];
        objects_[i]->AddRef();
    }
    objectCount_ = count;
    return S_OK;
}

void PropertyPage::ReleaseObjects() {
    for (ULONG i = 0; i < objectCount_; ++i) objects_[i]->Release();
    CoTaskMemFree(objects_);
    objects_ = nullptr;
    objectCount_ = 0;
}

STDMETHODIMP PropertyPage::Show(UINT command) {
    if (!dialog_) return E_UNEXPECTED;
    ShowWindow(dialog_, static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP PropertyPage::Move(LPCRECT rect) {
    if (!rect) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    MoveWindow(dialog_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP PropertyPage::IsPageDirty() { return S_FALSE; }
STDMETHODIMP PropertyPage::Apply() { return S_OK; }
STDMETHODIMP PropertyPage::Help(LPCOLESTR) { return E_NOTIMPL; }
STDMETHODIMP PropertyPage::TranslateAccelerator(MSG*) { return S_FALSE; }

}  // namespace ondex::com
