#pragma once
#include "shape/reason.h"
#include "webshop/key_value_store.h"
#include "webshop/secret_store.h"

#include <string>
#include <vector>

namespace lumetra::webshop {

struct Account {
    int section = 0;  // 1 ... 100
    std::string companyId;
    std::string eMail;
    std::string password;
};

// The webshop accounts: sections "USER0001" ... "USER0100" of the settings
// file with "CompanyId" and "eMail"; a section is an account when its
// "CompanyId" is not empty. Passwords live in the secret store under the
// section name, never in the settings file.
class AccountBook {
public:
    static constexpr int kMaxAccounts = 100;

    AccountBook(KeyValueStore& settings, SecretStore& secrets) : settings_(settings), secrets_(secrets) {}

    static std::string SectionName(int n);
    bool Exists(int n) const;
    // Every account in section order, without passwords.
    std::vector<Account> List() const;
    // "eMail (CompanyId)", as the accounts list shows it.
    static std::string ListEntry(const Account& account);

    // The account with its password; an empty password and lastError() set
    // when the secret store failed.
    Account Load(int n);
    // Writes the account into the first free section and returns its number;
    // 0 when a value is empty, every section is taken or the password could
    // not be stored (see lastError()).
    int Add(const Account& account);
    // Writes the three values into section n, empty ones included.
    bool Edit(int n, const Account& account);
    // Erases section n and moves the accounts behind it up by one.
    bool Remove(int n);

    // Moves clear "Password" keys left in the settings file into the secret
    // store and removes them from the file. Without a lasting secret store the
    // file is left as it is (removing the key would lose the password). Returns
    // how many passwords were moved.
    int MigrateClearPasswords();

    const Reason& lastError() const { return lastError_; }

private:
    bool StorePassword(int n, const std::string& password);
    void MoveAccount(int from, int to);

    KeyValueStore& settings_;
    SecretStore& secrets_;
    Reason lastError_;
};

}  // namespace lumetra::webshop
