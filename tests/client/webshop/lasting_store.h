#pragma once
#include "webshop/secret_store.h"

namespace webshop_test {

// A lasting store kept in memory, so that tests can look inside it.
class LastingStore : public lumetra::webshop::SessionSecretStore {
public:
    bool Persistent() const override { return true; }
};

}  // namespace webshop_test
