#pragma once
#include "webshop/secret_store.h"

#include <QString>

namespace lumetra::webshop {

// The desktop's secret store: on Linux the Secret Service through
// QtKeychain, where each call waits for its job in a local event loop (so it
// needs a QCoreApplication and must run on its thread); on Windows the
// user's credential store, a generic credential named "<service>/<key>".
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Lumetra")) : service_(std::move(service)) {}

    Result Read(const std::string& key) override;
    Result Write(const std::string& key, const std::string& secret) override;
    Result Remove(const std::string& key) override;
    bool Persistent() const override { return true; }

private:
    QString service_;
};

}  // namespace lumetra::webshop
