/*
 * Shared helpers for the webshop tests: self-deleting temporary directories, a pyftpdlib child
 * process serving one user, a free loopback port, a self-signed TLS certificate made with OpenSSL,
 * signing keys and detached signatures from libsodium, and running a program with a chosen
 * environment and captured output. Spawn underlies both FtpServer and RunProgram; it redirects the
 * child's standard input, output and error to files. FtpServer learns its port from a file the
 * Python script writes once it is listening.
 */
#include "webshop_fixtures.h"

#include "support/loopback.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sodium.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent's environment, passed on to children as it is or filtered.
extern char** environ;

namespace webshop_test {

TempDir::TempDir(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp fills in the XXXXXX in place through data(), which is writable for std::string since
    // C++17.
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed for " + name);
    path = name;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
namespace {

// Starts args[0] without a shell and without a PATH search, so it must be a full path. Standard
// input comes from in, or from /dev/null when in is empty; standard output and error are created
// or truncated with mode 0600. Returns the child's pid, or -1 when posix_spawn fails.
pid_t Spawn(const std::vector<std::string>& args, char** envp, const std::string& in, const std::string& out,
            const std::string& err) {
    std::vector<char*> argv;
    // posix_spawn needs non-const char*, so it works on a copy that lives until the call returns.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    // argv must end in a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value, an error number, not through -1.
    return rc == 0 ? pid : -1;
}

}  // namespace

int UnusedPort() { return ondex::test::FreeLoopbackPort(SOCK_STREAM | SOCK_CLOEXEC); }

// pyftpdlib on a port of its own choosing, written to a file once it
// listens: a port picked beforehand could be taken by another test's server
// in between. argv: port file, directory, user, password, bytes a second (0:
// no limit; more: the data channel throttled to that rate).
constexpr const char* kFtpServer = R"(import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
port_file, root, user, password, rate = sys.argv[1:]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
FTPHandler.authorizer = authorizer
if int(rate) > 0:
    ThrottledDTPHandler.write_limit = int(rate)
    FTPHandler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), FTPHandler)
with open(port_file + ".part", "w") as f:
    f.write(str(server.socket.getsockname()[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
)";

// The child writes its port to portFile.part and renames it, so a reader never sees half a number.
// The loop polls for up to 200 × 50 ms = 10 s. If the child exits first, or the time runs out,
// pid_ becomes -1 and port_ stays 0, which callers test through port().
FtpServer::FtpServer(const std::string& directory, const std::string& user, const std::string& password, int dripBytesPerSecond) {
    const TempDir scratch("ftp-port");
    const std::string portFile = scratch.path + "/port";
    pid_ = Spawn({"/usr/bin/python3", "-c", kFtpServer, portFile, directory, user, password, std::to_string(dripBytesPerSecond)},
                 environ, {}, "/dev/null", "/dev/null");
    if (pid_ < 0) return;
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(portFile);
        // Reading fails while the file does not exist yet. port_ is reset to 0 because a failed
        // extraction may still have written to it.
        if (in >> port_) return;
        port_ = 0;
        // With WNOHANG, getting the pid back means the child has already exited; the call also
        // reaps it.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

FtpServer::~FtpServer() {
    // A pid_ of -1 marks a server that never started or has already been reaped.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Allows up to 50 × 20 ms = 1 s for a clean exit after SIGTERM, then kills the child and waits
    // for it.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

TlsFiles MakeSelfSignedCertificate(const std::string& directory) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("OpenSSL cannot make a key");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
        const std::string text = ext;
        const std::size_t eq = text.find('=');
        // X509V3_EXT_conf takes the extension name and value separately, so the text is split at
        // its first '='.
        X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    // Signing comes after all extensions are added, because the signature covers them.
    X509_sign(cert, key, EVP_sha256());
    TlsFiles files{directory + "/cert.pem", directory + "/key.pem"};
    FILE* f = std::fopen(files.certificate.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(files.key.c_str(), "w");
    // The private key is written without a passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

KeyPair MakeSigningKey() {
    // sodium_init returns a negative value only on failure; calling it again is allowed.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    // 32 public-key bytes become 64 hex digits plus a terminator, the form updateKeyHex expects.
    // The secret key stays raw, 64 bytes.
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    return {hex, std::string(reinterpret_cast<char*>(sk), sizeof sk)};
}

std::string Sign(const KeyPair& key, const std::string& data) {
    unsigned char sig[crypto_sign_BYTES];
    // A detached signature is crypto_sign_BYTES (64) bytes and does not include the data.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         reinterpret_cast<const unsigned char*>(key.secret.data()));
    return std::string(reinterpret_cast<char*>(sig), sizeof sig);
}

ProcessResult RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env,
                         const std::string& input, std::chrono::seconds timeout) {
    // Keeps each parent variable whose name is not a key of env, then appends the keys that have a
    // value. A key mapped to nullopt therefore drops the variable; for example, {"HOME", nullopt}
    // runs the program without HOME.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An entry with no '=' is compared as a whole name, since find returns npos.
        if (!env.count(entry.substr(0, entry.find('=')))) vars.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) vars.push_back(name + "=" + *value);
    std::vector<char*> envp;
    // The pointers stay valid only while vars is not changed again.
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    char dirTemplate[] = "/tmp/webshop-run-XXXXXX";
    // The child's input, output and error go through files in a fresh directory, so the parent
    // needs no pipes.
    const std::string dir = mkdtemp(dirTemplate);
    const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
    WriteFile(in, input);
    ProcessResult result;
    const pid_t pid = Spawn(args, envp.data(), in, out, err);
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        // Polls every 10 ms. After the time-out the child is killed and reaped.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A killed child does not count as exited, so status stays -1, as it does when the spawn
        // fails.
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    // Removes the three files and then the directory that held them.
    for (const std::string& f : {in, out, err}) std::remove(f.c_str());
    ::rmdir(dir.c_str());
    return result;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& content) {
    // Replaces any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace webshop_test
