#include "connection_point.h"

#include <new>

namespace ondex::com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID eventIid)
    : container_(container), eventIid_(eventIid) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = eventIid_;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = container_;
    container_->AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    IDispatch* events = nullptr;
    // The sink implements the event interface as a dispatch interface.
    if (FAILED(sink->QueryInterface(eventIid_, reinterpret_cast<void**>(&events))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        sinks_.push_back({nextCookie_, events});
    } catch (...) {
        events->Release();
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie == cookie) {
            IDispatch* sink = it->sink;
            sinks_.erase(it);
            sink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<CONNECTDATA> list;
    for (const Sink& s : sinks_) list.push_back({s.sink, s.cookie});
    auto* e = new (std::nothrow) ConnectionEnum(list);
    if (!e) return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
}

std::vector<IDispatch*> ConnectionPoint::Sinks() const {
    std::vector<IDispatch*> out;
    for (const Sink& s : sinks_) {
        s.sink->AddRef();
        out.push_back(s.sink);
    }
    return out;
}

void ConnectionPoint::UnadviseAll() {
    std::vector<Sink> sinks;
    sinks.swap(sinks_);
    for (const Sink& s : sinks) s.sink->Release();
}

ConnectionPointEnum::ConnectionPointEnum(IUnknown* owner, std::vector<IConnectionPoint*> points, std::size_t position)
    : owner_(owner), points_(std::move(points)), position_(position) {
    owner_->AddRef();
}

ConnectionPointEnum::~ConnectionPointEnum() { owner_->Release(); }

STDMETHODIMP ConnectionPointEnum::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnectionPoints)) {
        *out = static_cast<IEnumConnectionPoints*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPointEnum::Next(ULONG count, IConnectionPoint** out, ULONG* fetched) {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < points_.size()) {
        out[n] = points_[position_++];
        out[n]->AddRef();
        ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP ConnectionPointEnum::Skip(ULONG count) {
    position_ += count;
    if (position_ <= points_.size()) return S_OK;
    position_ = points_.size();
    return S_FALSE;
}

STDMETHODIMP ConnectionPointEnum::Reset() {
    position_ = 0;
    return S_OK;
}

STDMETHODIMP ConnectionPointEnum::Clone(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ConnectionPointEnum(owner_, points_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

ConnectionEnum::ConnectionEnum(const std::vector<CONNECTDATA>& connections, std::size_t position)
    : connections_(connections), position_(position) {
    for (CONNECTDATA& c : connections_) c.pUnk->AddRef();
}

ConnectionEnum::~ConnectionEnum() {
    for (CONNECTDATA& c : connections_) c.pUnk->Release();
}

STDMETHODIMP ConnectionEnum::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnections)) {
        *out = static_cast<IEnumConnections*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionEnum::Next(ULONG count, CONNECTDATA* out, ULONG* fetched) {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < connections_.size()) {
        out[n] = connections_[position_++];
        out[n].pUnk->AddRef();
        ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP ConnectionEnum::Skip(ULONG count) {
    position_ += count;
    if (position_ <= connections_.size()) return S_OK;
    position_ = connections_.size();
    return S_FALSE;
}

STDMETHODIMP ConnectionEnum::Reset() {
    position_ = 0;
    return S_OK;
}

STDMETHODIMP ConnectionEnum::Clone(IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ConnectionEnum(connections_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace ondex::com
