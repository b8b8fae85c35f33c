#pragma once
#include "webshop/accounts.h"
#include "webshop/key_value_store.h"
#include "webshop/keychain_secret_store.h"
#include "webshop/secret_store.h"

#include <string>

namespace lumetra::webshop {

// What the window and the command line share for the accounts: the desktop
// secret store with its session fallback and the account book over the
// settings. Construction finds out whether a secret store is there and moves
// clear passwords out of the settings file. Needs a QCoreApplication.
class WebshopContext {
public:
    explicit WebshopContext(KeyValueStore& settings);
    WebshopContext(const WebshopContext&) = delete;
    WebshopContext& operator=(const WebshopContext&) = delete;

    AccountBook& accounts() { return accounts_; }
    // For the user: no secret store, or a password that could not be moved.
    // Empty when all is well.
    std::string notice() const;

private:
    KeychainSecretStore keychain_;
    FallbackSecretStore secrets_{keychain_};
    AccountBook accounts_;
    Reason migration_;
};

}  // namespace lumetra::webshop
