#pragma once
#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "module.h"

namespace ondex::com {

// The control's one connection point, for the event interface. It lives
// inside the control and shares its reference count, so a sink's hold on the
// point keeps the control alive, as COM asks.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, REFIID eventIid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return container_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return container_->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

    // The sinks, each with a reference the caller must release.
    std::vector<IDispatch*> Sinks() const;
    void UnadviseAll();

private:
    struct Sink {
        DWORD cookie;
        IDispatch* sink;
    };
    IConnectionPointContainer* container_;
    IID eventIid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

// Enumerates a fixed list of connection points (here, one).
class ConnectionPointEnum final : public IEnumConnectionPoints, private RefCounted {
public:
    ConnectionPointEnum(IUnknown* owner, std::vector<IConnectionPoint*> points, std::size_t position = 0);
    ~ConnectionPointEnum() override;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    ONDEX_COM_RELEASE
    STDMETHODIMP Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumConnectionPoints** out) override;

private:
    IUnknown* owner_;
    std::vector<IConnectionPoint*> points_;
    std::size_t position_;
};

// Enumerates a snapshot of the connections of a point.
class ConnectionEnum final : public IEnumConnections, private RefCounted {
public:
    // Takes its own reference on every connection.
    explicit ConnectionEnum(const std::vector<CONNECTDATA>& connections, std::size_t position = 0);
    ~ConnectionEnum() override;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    ONDEX_COM_RELEASE
    STDMETHODIMP Next(ULONG count, CONNECTDATA* out, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumConnections** out) override;

private:
    std::vector<CONNECTDATA> connections_;  // each holds a reference
    std::size_t position_;
};

}  // namespace ondex::com
