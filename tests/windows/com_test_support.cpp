/*
 * Loads the server DLL directly and reaches its exports by name, so tests can create objects
 * without registration and watch the DLL's object count and unload answer. ComServer keeps the
 * module loaded for its own lifetime. CreateRaw asks DllGetClassObject for a class factory and
 * then the factory for the instance. EventSink takes the control's TraceEvent calls through
 * IDispatch::Invoke, records each with its thread, then runs the optional callback. Int and Text
 * build VARIANTs that PutProperty and CallMethod take over and clear after the call.
 */
#include "com_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ondex::test {

// A missing DLL is a non-fatal failure, so the test goes on with a null handle.
ComServer::ComServer() : dll_(LoadLibraryW(L"BreloOndex.dll")) {
    if (!dll_) ADD_FAILURE() << "BreloOndex.dll not found";
}

// Gives back the reference the constructor took.
ComServer::~ComServer() {
    if (dll_) FreeLibrary(dll_);
}

HRESULT ComServer::CreateRaw(REFCLSID clsid, REFIID iid, void** out) const {
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    // The cast through void* turns the FARPROC into the typed export signature.
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll_, "DllGetClassObject")));
    if (!get) return E_FAIL;
    IClassFactory* factory = nullptr;
    // A failed factory request returns its HRESULT unchanged.
    if (HRESULT hr = get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)); FAILED(hr)) return hr;
    // A null outer unknown asks for a plain object, not an aggregated one.
    const HRESULT hr = factory->CreateInstance(nullptr, iid, out);
    // The factory is released on success and failure alike.
    factory->Release();
    return hr;
}

long ComServer::LiveObjects() const {
    using Count = long (*)();
    auto count = reinterpret_cast<Count>(reinterpret_cast<void*>(GetProcAddress(dll_, "BreloOndexLiveObjects")));
    // -1 tells a missing export apart from a real count of zero.
    return count ? count() : -1;
}

HRESULT ComServer::CanUnloadNow() const {
    using CanUnload = HRESULT(WINAPI*)();
    auto can = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll_, "DllCanUnloadNow")));
    return can ? can() : E_FAIL;
}

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** out) {
    // All three interfaces hand out the same IDispatch pointer, and each hit adds a reference.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID__DOndexCtrlEvents)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // These checks do not stop the call, so a wrong DISPID or flag still records the event.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    // A wrong argument count returns before anything is recorded.
    if (!params || params->cArgs != 2) {
        ADD_FAILURE() << "TraceEvent needs two arguments";
        return DISP_E_BADPARAMCOUNT;
    }
    // Reverse order: [1] the code (short), [0] the text.
    EXPECT_EQ(params->rgvarg[1].vt, VT_I2);
    EXPECT_EQ(params->rgvarg[0].vt, VT_BSTR);
    const BSTR text = params->rgvarg[0].bstrVal;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), utf8.data(), n, nullptr, nullptr);
    // The short code in iVal widens to int.
    events.push_back({params->rgvarg[1].iVal, utf8, GetCurrentThreadId()});
    // The callback runs after the push, so events.back() is this event, still on the control's
    // calling thread.
    if (then) then(events.back());
    return S_OK;
}

bool EventSink::Has(int code) const {
    return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.code == code; });
}

HRESULT PutProperty(IDispatch* d, DISPID id, VARIANT value) {
    // IDispatch requires a property put's single argument to be named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    // The by-value copy is cleared here, freeing any BSTR made by Text, so callers must not clear
    // it again.
    VariantClear(&value);
    return hr;
}

HRESULT GetProperty(IDispatch* d, DISPID id, VARIANT& result) {
    // The result is VT_EMPTY even when Invoke fails, and the caller clears it.
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
}

HRESULT CallMethod(IDispatch* d, DISPID id, std::vector<VARIANT> argsInOrder, VARIANT& result) {
    VariantInit(&result);
    // rgvarg runs last to first. {Int(1), Text(L"a")} becomes {Text, Int}, so rgvarg[1] holds the
    // first argument.
    std::reverse(argsInOrder.begin(), argsInOrder.end());
    DISPPARAMS params{argsInOrder.data(), nullptr, static_cast<UINT>(argsInOrder.size()), 0};
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    // Every argument is cleared whatever Invoke returned.
    for (VARIANT& v : argsInOrder) VariantClear(&v);
    return hr;
}

VARIANT Int(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Text(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The BSTR belongs to the VARIANT and is freed by VariantClear.
    v.bstrVal = SysAllocString(text);
    return v;
}

}  // namespace ondex::test
