#pragma once
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "breloondex.h"

namespace ondex {

// The host's connections by port number (1 to ONDEX_PORT_LAST): where a job whose Port
// property is that number opens its link. Set on the host's thread, read by
// the trace thread when the link opens. The texts are kept as given; what
// they name is for the links to read, and the catalog's check decides which
// are taken.
class PortMap {
public:
    static constexpr int kFirstPort = 1, kLastPort = ONDEX_PORT_LAST;

    // Whether the installed catalog takes `text` as a connection; `error`
    // then says why not.
    static bool Check(std::string_view text, std::string* error = nullptr);

    // Sets the connection of `port`; an empty text removes it. False (and no
    // change) for a port outside that range or a text Check refuses; `error`
    // then says why.
    bool Set(int port, std::string_view text, std::string* error = nullptr);
    // The text set for the port, as it was given; "" for none.
    std::string Text(int port) const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::string> texts_;
};

}  // namespace ondex
