#include "core/port_map.h"

namespace ondex {

bool PortMap::Set(int port, std::string_view text, std::string* error) {
    if (port < kFirstPort || port > kLastPort) {
        if (error) *error = "the port number must be from 1 to 99";
        return false;
    }
    std::optional<Connection> connection;
    if (!text.empty() && !(connection = ParseConnection(text, error))) return false;
    std::lock_guard lock(mutex_);
    if (connection)
        entries_[port] = {std::string(text), *connection};
    else
        entries_.erase(port);
    return true;
}

std::optional<std::string> PortMap::Text(int port) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(port);
    if (it == entries_.end()) return std::nullopt;
    return it->second.text;
}

std::optional<Connection> PortMap::Find(int port) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(port);
    if (it == entries_.end()) return std::nullopt;
    return it->second.connection;
}

}  // namespace ondex
