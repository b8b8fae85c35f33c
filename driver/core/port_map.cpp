#include "core/port_map.h"

#include "core/registry.h"

namespace ondex {

bool PortMap::Check(std::string_view text, std::string* error) {
    const auto check = InstalledCatalog().checkConnection;
    if (!check) {
        if (error) *error = "this build opens no device links";
        return false;
    }
    return check(text, error);
}

bool PortMap::Set(int port, std::string_view text, std::string* error) {
    if (port < kFirstPort || port > kLastPort) {
        if (error) *error = "the port number must be from 1 to 99";
        return false;
    }
    if (!text.empty() && !Check(text, error)) return false;
    std::lock_guard lock(mutex_);
    if (text.empty())
        texts_.erase(port);
    else
        texts_[port] = std::string(text);
    return true;
}

std::string PortMap::Text(int port) const {
    std::lock_guard lock(mutex_);
    const auto it = texts_.find(port);
    return it == texts_.end() ? std::string() : it->second;
}

}  // namespace ondex
