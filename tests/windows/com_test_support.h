#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "breloondex_com.h"

namespace ondex::test {

// BreloOndex.dll loaded as a container loads an in-process server, without
// the registry: objects come from its DllGetClassObject.
class ComServer {
public:
    ComServer();
    ~ComServer();
    ComServer(const ComServer&) = delete;
    ComServer& operator=(const ComServer&) = delete;

    // A new object of the class, asked for `iid`; null on failure.
    template <typename T>
    T* Create(REFCLSID clsid, REFIID iid) const {
        void* out = nullptr;
        return SUCCEEDED(CreateRaw(clsid, iid, &out)) ? static_cast<T*>(out) : nullptr;
    }
    HRESULT CreateRaw(REFCLSID clsid, REFIID iid, void** out) const;
    // COM objects of the DLL that are alive, and whether it may be unloaded.
    long LiveObjects() const;
    HRESULT CanUnloadNow() const;

private:
    HMODULE dll_ = nullptr;
};

// Collects TraceEvent calls, with the thread each came on.
class EventSink final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

    struct Event {
        int code;
        std::string text;
        DWORD thread;
    };
    std::vector<Event> events;
    // Called after each event is recorded, inside the control's call.
    std::function<void(const Event&)> then;
    ULONG refs() const { return refs_; }
    bool Has(int code) const;

private:
    ULONG refs_ = 0;  // lives on the test's stack; counted only to check balance
};

// Runs the thread's message loop until `done` or the time runs out.
template <typename Done>
bool PumpUntil(Done done, int timeoutMs) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    while (!done()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// Property helpers through IDispatch::Invoke.
HRESULT PutProperty(IDispatch* d, DISPID id, VARIANT value);
HRESULT GetProperty(IDispatch* d, DISPID id, VARIANT& result);
HRESULT CallMethod(IDispatch* d, DISPID id, std::vector<VARIANT> argsInOrder, VARIANT& result);
VARIANT Int(long value);
VARIANT Text(const wchar_t* text);

}  // namespace ondex::test
