#pragma once
#include <map>
#include <string>

namespace lumetra::webshop {

// Where account passwords are kept: the desktop's secret store, or this
// session's memory when there is none. Keys are account section names.
class SecretStore {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    struct Result {
        Status status = Status::Ok;
        std::string value;  // the secret when status is Ok
        std::string error;  // what went wrong otherwise
    };

    virtual ~SecretStore() = default;
    virtual Result Read(const std::string& key) = 0;
    virtual Result Write(const std::string& key, const std::string& secret) = 0;
    // Removing a missing entry counts as done.
    virtual Result Remove(const std::string& key) = 0;
    // False when secrets are lost at the end of the session.
    virtual bool Persistent() const = 0;
};

// Keeps secrets in memory only.
class SessionSecretStore : public SecretStore {
public:
    Result Read(const std::string& key) override;
    Result Write(const std::string& key, const std::string& secret) override;
    Result Remove(const std::string& key) override;
    bool Persistent() const override { return false; }

private:
    std::map<std::string, std::string> secrets_;
};

// Uses the desktop store until it reports that it is not there, then keeps
// working with this session's memory and says so once through notice().
class FallbackSecretStore : public SecretStore {
public:
    explicit FallbackSecretStore(SecretStore& primary) : primary_(primary) {}

    Result Read(const std::string& key) override;
    Result Write(const std::string& key, const std::string& secret) override;
    Result Remove(const std::string& key) override;
    bool Persistent() const override { return !fellBack_; }

    // Empty while the desktop store works; otherwise the text to show the user.
    const std::string& notice() const { return notice_; }
    // Why the desktop store is not used (its own words); empty while it is.
    const std::string& fallbackReason() const { return reason_; }
    // Makes the first call find out whether the desktop store is there.
    void Probe();

private:
    bool FellBack(const Result& r);

    SecretStore& primary_;
    SessionSecretStore session_;
    bool fellBack_ = false;
    std::string notice_;
    std::string reason_;
};

}  // namespace lumetra::webshop
