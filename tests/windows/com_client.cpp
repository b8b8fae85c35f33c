// A small COM host: creates the registered control by its ProgID, sets its
// properties by name, runs one trace job and prints every TraceEvent it
// receives through the connection point, with whether it came on this thread.
//   ondex_com_client.exe TracerTyp Port [IPAddress IPPort]
// Exit status 0 after event 9 with the shape fetched in the event handler,
// 1 otherwise.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DISPID IdOf(IDispatch* d, const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

HRESULT Put(IDispatch* d, const wchar_t* name, double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&v, &named, 1, 1};
    return d->Invoke(IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

VARIANT Call(IDispatch* d, const wchar_t* name, VARIANT* args, UINT count) {
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS params{args, nullptr, count, 0};
    d->Invoke(IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    return result;
}

std::string Utf8(BSTR text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), out.data(), n, nullptr, nullptr);
    return out;
}

class Sink final : public IDispatch {
public:
    explicit Sink(IDispatch* control) : control_(control) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, events_)) {
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != 1 || !params || params->cArgs != 2) return DISP_E_MEMBERNOTFOUND;
        const int code = params->rgvarg[1].iVal;
        const bool here = GetCurrentThreadId() == thread_;
        std::printf("TraceEvent %d %s%s\n", code, Utf8(params->rgvarg[0].bstrVal).c_str(), here ? "" : " (other thread)");
        if (!here) wrongThread = true;
        if (code == 9) {
            // A host fetches the shape in its handler of the success.
            VARIANT type;
            VariantInit(&type);
            type.vt = VT_I2;
            type.iVal = 101;
            VARIANT oma = Call(control_, L"GetData", &type, 1);
            shape = oma.vt == VT_BSTR ? Utf8(oma.bstrVal) : "";
            VariantClear(&oma);
            success = true;
        }
        if (code < 0) failed = true;
        return S_OK;
    }
    void SetEvents(const IID& iid) { events_ = iid; }

    bool success = false;
    bool failed = false;
    bool wrongThread = false;
    std::string shape;

private:
    IDispatch* control_;
    IID events_{};
    DWORD thread_ = GetCurrentThreadId();
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: ondex_com_client TracerTyp Port [IPAddress IPPort]\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int rc = 1;
    CLSID clsid;
    IDispatch* control = nullptr;
    if (FAILED(CLSIDFromProgID(L"BreloOndex.OndexCtrl.1", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&control)))) {
        std::fprintf(stderr, "BreloOndex.OndexCtrl.1 is not registered\n");
        CoUninitialize();
        return 1;
    }
    {
        Sink sink(control);
        IProvideClassInfo2* info = nullptr;
        IConnectionPointContainer* points = nullptr;
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        IID events{};
        if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))) {
            info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
            info->Release();
        }
        sink.SetEvents(events);
        if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
            SUCCEEDED(points->FindConnectionPoint(events, &point)) && SUCCEEDED(point->Advise(&sink, &cookie))) {
            Put(control, L"TracerTyp", std::atof(argv[1]));
            Put(control, L"Port", std::atof(argv[2]));
            Put(control, L"Rate", 115200);
            if (argc == 5) {
                Put(control, L"IPAddress", std::strtod(argv[3], nullptr));
                Put(control, L"IPPort", std::atof(argv[4]));
            }
            VARIANT started = Call(control, L"Start", nullptr, 0);
            const DWORD end = GetTickCount() + 60000;
            while (!sink.success && !sink.failed && static_cast<LONG>(end - GetTickCount()) > 0) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            }
            VARIANT stopped = Call(control, L"Stop", nullptr, 0);
            VariantClear(&started);
            VariantClear(&stopped);
            point->Unadvise(cookie);
            if (sink.success && !sink.wrongThread && sink.shape.rfind("REQ=FIL\r\n", 0) == 0) {
                std::fwrite(sink.shape.data(), 1, sink.shape.size(), stdout);
                rc = 0;
            }
        } else {
            std::fprintf(stderr, "no connection point for the events\n");
        }
        if (point) point->Release();
        if (points) points->Release();
    }
    control->Release();
    CoUninitialize();
    return rc;
}
