#pragma once
#include <unknwn.h>

#include "module.h"

namespace ondex::com {

// Creates the control or its property page.
class ClassFactory final : public IClassFactory, private RefCounted {
public:
    enum class Kind { Control, PropertyPage };
    explicit ClassFactory(Kind kind) : kind_(kind) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    ONDEX_COM_RELEASE
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Kind kind_;
};

}  // namespace ondex::com
