#include "webshop/secret_store.h"

namespace lumetra::webshop {

SecretStore::Result SessionSecretStore::Read(const std::string& key) {
    auto it = secrets_.find(key);
    if (it == secrets_.end()) return {Status::NotFound, {}, "no password kept for " + key};
    return {Status::Ok, it->second, {}};
}

SecretStore::Result SessionSecretStore::Write(const std::string& key, const std::string& secret) {
    secrets_[key] = secret;
    return {};
}

SecretStore::Result SessionSecretStore::Remove(const std::string& key) {
    secrets_.erase(key);
    return {};
}

bool FallbackSecretStore::FellBack(const Result& r) {
    if (fellBack_) return true;
    if (r.status != Status::Unavailable) return false;
    fellBack_ = true;
    reason_ = r.error;
    notice_ = "No desktop secret store (Secret Service) is available: " + r.error +
              ". Webshop passwords are kept for this session only and are not saved.";
    return true;
}

void FallbackSecretStore::Probe() {
    if (!fellBack_) FellBack(primary_.Read("probe"));
}

SecretStore::Result FallbackSecretStore::Read(const std::string& key) {
    if (!fellBack_) {
        Result r = primary_.Read(key);
        if (!FellBack(r)) return r;
    }
    return session_.Read(key);
}

SecretStore::Result FallbackSecretStore::Write(const std::string& key, const std::string& secret) {
    if (!fellBack_) {
        Result r = primary_.Write(key, secret);
        if (!FellBack(r)) return r;
    }
    return session_.Write(key, secret);
}

SecretStore::Result FallbackSecretStore::Remove(const std::string& key) {
    if (!fellBack_) {
        Result r = primary_.Remove(key);
        if (!FellBack(r)) return r;
    }
    return session_.Remove(key);
}

}  // namespace lumetra::webshop
