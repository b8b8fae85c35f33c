#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
struct sqlite3;

namespace webshopsim {

// A stand-in for the two webshop services on loopback: serves both WSDL
// documents and answers "PutTraceShape", "CheckStatus" and
// "GetConnectUpdates", reading and writing SOAP with its own code. Uploads are kept in SQLite (the password is never
// stored). Fault modes: refuse uploads, answer "CheckStatus" with another
// text, answer slowly.
class ReferenceWebshop {
public:
    struct Options {
        std::string databasePath = ":memory:";
        std::string certificateFile;  // PEM; with keyFile the server speaks HTTPS
        std::string keyFile;
        std::string connectUpdatesAnswer = "127.0.0.1:2121;lumetra;secret";
    };

    // One request as received, for tests that check the envelope itself.
    struct Received {
        std::string path;
        std::string soapAction;
        std::string contentType;
        std::string body;
    };

    struct Upload {
        long long id = 0;
        std::string service;  // "calc" or "b2b"
        std::string manufacturer;
        std::string customerId;
        std::string userName;
        std::string omaData;
        double boxingA = 0;
        double boxingB = 0;
        double dbl = 0;
        std::string name;
    };

    explicit ReferenceWebshop(Options options);
    ReferenceWebshop() : ReferenceWebshop(Options{}) {}
    ~ReferenceWebshop();
    ReferenceWebshop(const ReferenceWebshop&) = delete;
    ReferenceWebshop& operator=(const ReferenceWebshop&) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one) and serves on a thread.
    // Returns the port, or 0 when it cannot listen.
    int Start(int port = 0);
    void Stop();
    // "http://127.0.0.1:PORT" or "https://..."
    std::string BaseUrl() const;

    void SetRefuseUploads(bool refuse) { refuse_ = refuse; }
    // Refuses uploads with this answer instead of "ERROR: access denied for <user>".
    void SetRefusal(const std::string& answer);
    void SetStatusAnswer(const std::string& answer);
    void SetDelay(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }

    std::vector<Upload> Uploads() const;
    std::vector<Received> Requests() const;

private:
    std::string HandleSoap(const std::string& service, const Received& request, int& status);
    long long StoreUpload(const Upload& upload);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Received> requests_;
    std::string statusAnswer_ = "OK";
    std::string refusal_;
    std::atomic<bool> refuse_{false};
    std::atomic<long long> delayMs_{0};
};

}  // namespace webshopsim
