#pragma once
#include <ocidl.h>

#include "module.h"

namespace ondex::com {

// The control's single property page, "Allgemein": a dialog with a
// placeholder text and no input field. It changes no property.
class PropertyPage final : public IPropertyPage, private RefCounted {
public:
    PropertyPage() = default;
    ~PropertyPage() override;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    ONDEX_COM_RELEASE

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpDir) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;

private:
    void ReleaseObjects();

    IPropertyPageSite* site_ = nullptr;
    HWND dialog_ = nullptr;
    IUnknown** objects_ = nullptr;
    ULONG objectCount_ = 0;
};

}  // namespace ondex::com
