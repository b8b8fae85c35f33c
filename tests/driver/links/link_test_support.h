#pragma once
#include <string>

#include "link_test_common.h"

namespace ondex::test {

// A pseudo-terminal whose slave is published as BRELOONDEX_COM<port>. The
// slave descriptor stays open so that the line settings a link makes can be
// read back through it.
class PtyPort {
public:
    explicit PtyPort(int port);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& path() const { return path_; }
    void Send(const std::string& bytes) const;
    // Bytes that arrive on the master within timeoutMs, until `count` came.
    std::string Receive(std::size_t count, int timeoutMs) const;
    void CloseMaster();

private:
    int port_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Number of open descriptors of this process.
int OpenDescriptorCount();

}  // namespace ondex::test
