// What a container needs to put the control on a form: the OLE object and
// control interfaces, in-place activation in a child window of the form, and
// the drawing (a white rectangle with the name and the version).
#include <cstring>
#include <cwchar>

#include "ondex_ctrl.h"

namespace ondex::com {
namespace {

constexpr wchar_t kViewClass[] = L"BreloOndexView";

void RegisterViewClass(WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(ModuleInstance(), kViewClass, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kViewClass;
    RegisterClassExW(&wc);
}

}  // namespace

void OndexCtrl::Paint(HDC dc, const RECT& bounds) const {
    FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const wchar_t title[] = L"BreloOndex - Form tracer driver";
    TextOutW(dc, bounds.left + 10, bounds.top + 10, title, static_cast<int>(std::size(title) - 1));
    wchar_t version[32];
    const int n = std::swprintf(version, std::size(version), L"Version %d.%d", 4, 42);
    TextOutW(dc, bounds.left + 10, bounds.top + 30, version, n);
    SetBkMode(dc, mode);
}

LRESULT CALLBACK OndexCtrl::ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (auto* self = reinterpret_cast<OndexCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            RECT client;
            GetClientRect(window, &client);
            self->Paint(dc, client);
        }
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// IOleObject

STDMETHODIMP OndexCtrl::SetClientSite(IOleClientSite* site) {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
}

STDMETHODIMP OndexCtrl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = site_;
    if (site_) site_->AddRef();
    return S_OK;
}

STDMETHODIMP OndexCtrl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP OndexCtrl::Close(DWORD) {
    InPlaceDeactivate();
    if (adviseHolder_) adviseHolder_->SendOnClose();
    return S_OK;
}

STDMETHODIMP OndexCtrl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
STDMETHODIMP OndexCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP OndexCtrl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
STDMETHODIMP OndexCtrl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT OndexCtrl::ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT rect) {
    if (view_) return S_OK;
    if (!site) site = site_;
    if (!site) return E_UNEXPECTED;
    IOleInPlaceSite* inPlace = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) return E_NOINTERFACE;
    if (inPlace->CanInPlaceActivate() != S_OK) {
        inPlace->Release();
        return E_FAIL;
    }
    inPlace->OnInPlaceActivate();
    HWND form = parent;
    if (!form) inPlace->GetWindow(&form);
    RECT pos = rect ? *rect : RECT{0, 0, 96, 48};
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &pos, &clip, &frameInfo))) {
        if (frame) frame->Release();
        if (document) document->Release();
    }
    RegisterViewClass(&OndexCtrl::ViewProc);
    view_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left, pos.top, pos.right - pos.left,
                            pos.bottom - pos.top, form, nullptr, ModuleInstance(), this);
    if (!view_) {
        inPlace->OnInPlaceDeactivate();
        inPlace->Release();
        return E_FAIL;
    }
    position_ = pos;
    inPlaceSite_ = inPlace;
    site->ShowObject();
    return S_OK;
}

// The framework's verbs: "Edit" (primary, in-place activation) and
// "Properties"; showing or hiding follow the standard verbs.
STDMETHODIMP OndexCtrl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_OPEN:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return ActivateInPlace(site, parent, rect);
        case OLEIVERB_HIDE:
            if (view_) ShowWindow(view_, SW_HIDE);
            return S_OK;
        case OLEIVERB_PROPERTIES: {
            IUnknown* self = static_cast<IOndexCtrl*>(this);
            CLSID page = CLSID_OndexPropPage;
            return OleCreatePropertyFrame(parent, 0, 0, kTypeName, 1, &self, 1, &page, LOCALE_USER_DEFAULT, 0, nullptr);
        }
        default:
            return OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP OndexCtrl::EnumVerbs(IEnumOLEVERB** verbs) { return OleRegEnumVerbs(CLSID_OndexCtrl, verbs); }
STDMETHODIMP OndexCtrl::Update() { return S_OK; }
STDMETHODIMP OndexCtrl::IsUpToDate() { return S_OK; }

STDMETHODIMP OndexCtrl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

STDMETHODIMP OndexCtrl::GetUserType(DWORD form, LPOLESTR* type) {
    if (!type) return E_POINTER;
    if (SUCCEEDED(OleRegGetUserType(CLSID_OndexCtrl, form, type))) return S_OK;
    // Not registered: the type name itself.
    const std::size_t bytes = sizeof kTypeName;
    *type = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*type) return E_OUTOFMEMORY;
    std::memcpy(*type, kTypeName, bytes);
    return S_OK;
}

STDMETHODIMP OndexCtrl::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    extent_ = *size;
    return S_OK;
}

STDMETHODIMP OndexCtrl::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = extent_;
    return S_OK;
}

STDMETHODIMP OndexCtrl::Advise(IAdviseSink* sink, DWORD* connection) {
    if (!adviseHolder_) {
        if (const HRESULT hr = CreateOleAdviseHolder(&adviseHolder_); FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, connection);
}

STDMETHODIMP OndexCtrl::Unadvise(DWORD connection) {
    return adviseHolder_ ? adviseHolder_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OndexCtrl::EnumAdvise(IEnumSTATDATA** advise) {
    if (!advise) return E_POINTER;
    *advise = nullptr;
    return adviseHolder_ ? adviseHolder_->EnumAdvise(advise) : S_OK;
}

STDMETHODIMP OndexCtrl::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

STDMETHODIMP OndexCtrl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IOleControl: no mnemonics, no ambient properties used.

STDMETHODIMP OndexCtrl::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP OndexCtrl::OnMnemonic(MSG*) { return S_OK; }
STDMETHODIMP OndexCtrl::OnAmbientPropertyChange(DISPID) { return S_OK; }

STDMETHODIMP OndexCtrl::FreezeEvents(BOOL freeze) {
    if (freeze) {
        ++frozen_;
    } else if (frozen_ > 0 && --frozen_ == 0) {
        // What waited while frozen goes out now; the watcher may post again.
        DispatchPostedEvents();
    }
    return S_OK;
}

// IOleWindow, IOleInPlaceObject

STDMETHODIMP OndexCtrl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = view_;
    return view_ ? S_OK : E_FAIL;
}

STDMETHODIMP OndexCtrl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP OndexCtrl::InPlaceDeactivate() {
    if (view_) {
        DestroyWindow(view_);
        view_ = nullptr;
    }
    if (inPlaceSite_) {
        inPlaceSite_->OnInPlaceDeactivate();
        inPlaceSite_->Release();
        inPlaceSite_ = nullptr;
    }
    return S_OK;
}

STDMETHODIMP OndexCtrl::UIDeactivate() { return S_OK; }

STDMETHODIMP OndexCtrl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    position_ = *position;
    if (view_) {
        MoveWindow(view_, position->left, position->top, position->right - position->left, position->bottom - position->top,
                   TRUE);
    }
    return S_OK;
}

STDMETHODIMP OndexCtrl::ReactivateAndUndo() { return E_NOTIMPL; }

// IViewObject, IViewObject2

STDMETHODIMP OndexCtrl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                             BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT r = bounds ? RECT{bounds->left, bounds->top, bounds->right, bounds->bottom} : position_;
    Paint(dc, r);
    return S_OK;
}

STDMETHODIMP OndexCtrl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors) *colors = nullptr;
    return S_FALSE;  // no particular palette
}

STDMETHODIMP OndexCtrl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
    if (freeze) *freeze = 0;
    return E_NOTIMPL;
}

STDMETHODIMP OndexCtrl::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP OndexCtrl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    if (sink) sink->AddRef();
    if (viewSink_) viewSink_->Release();
    viewSink_ = sink;
    viewAspects_ = aspects;
    viewFlags_ = flags;
    return S_OK;
}

STDMETHODIMP OndexCtrl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_;
        if (viewSink_) viewSink_->AddRef();
    }
    return S_OK;
}

STDMETHODIMP OndexCtrl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }

}  // namespace ondex::com
