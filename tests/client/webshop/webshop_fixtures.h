#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace webshop_test {

// A fresh directory /tmp/<prefix>-XXXXXX, removed with all it holds.
struct TempDir {
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// pyftpdlib serving a directory on 127.0.0.1 with one user, for as long as
// the object lives.
class FtpServer {
public:
    // dripBytesPerSecond > 0: downloads are sent a few bytes at a time at
    // that rate, as a hostile or broken server would.
    FtpServer(const std::string& directory, const std::string& user, const std::string& password, int dripBytesPerSecond = 0);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;
    // 0 when the server did not come up.
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int UnusedPort();

struct TlsFiles {
    std::string certificate;
    std::string key;
};
// A self-signed certificate for 127.0.0.1 (subject alternative name), PEM.
TlsFiles MakeSelfSignedCertificate(const std::string& directory);

struct KeyPair {
    std::string publicHex;
    std::string secret;  // 64 bytes
};
KeyPair MakeSigningKey();
std::string Sign(const KeyPair& key, const std::string& data);

struct ProcessResult {
    int status = -1;  // exit status; -1 when killed or not started
    std::string out;
    std::string err;
};
// Runs a program without a shell; env entries replace (or, with an empty
// value given as nullopt, remove) variables. Killed after the time-out.
ProcessResult RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env = {},
                         const std::string& input = {}, std::chrono::seconds timeout = std::chrono::seconds(60));

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace webshop_test
