#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>

namespace ondex::com {

HINSTANCE ModuleInstance();
std::wstring ModulePath();

// Every COM object of the DLL counts itself; DllCanUnloadNow answers from
// this count and the class factories' locks.
void ObjectCreated();
void ObjectDestroyed();
long LiveObjects();
void LockModule(bool lock);
long ModuleLocks();

// Type information from the type library in the DLL's resources.
HRESULT LoadTypeInfo(REFGUID guid, ITypeInfo** info);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* text, int length = -1);

// Base of the DLL's heap objects: a thread-safe reference count and the
// object count. Each object's Release is ONDEX_COM_RELEASE.
class RefCounted {
public:
    RefCounted() { ObjectCreated(); }
    virtual ~RefCounted() { ObjectDestroyed(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

protected:
    ULONG AddRefImpl() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    // The caller deletes itself (as its own most derived type) at zero.
    ULONG Decrement() { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

private:
    LONG refs_ = 1;
};

}  // namespace ondex::com

#define ONDEX_COM_RELEASE                     \
    STDMETHODIMP_(ULONG) Release() override { \
        const ULONG left = Decrement();       \
        if (left == 0) delete this;           \
        return left;                          \
    }
