#include "webshop/accounts.h"

#include "shape/numbers.h"

namespace lumetra::webshop {
namespace {
constexpr const char* kCompanyId = "CompanyId";
constexpr const char* kEMail = "eMail";
constexpr const char* kClearPassword = "Password";
}  // namespace

std::string AccountBook::SectionName(int n) { return "USER" + ZeroPadInt(n, 4); }

bool AccountBook::Exists(int n) const { return !settings_.Get(SectionName(n), kCompanyId).empty(); }

std::vector<Account> AccountBook::List() const {
    std::vector<Account> accounts;
    for (int n = 1; n <= kMaxAccounts; ++n) {
        if (!Exists(n)) continue;
        const std::string section = SectionName(n);
        accounts.push_back({n, settings_.Get(section, kCompanyId), settings_.Get(section, kEMail), {}});
    }
    return accounts;
}

std::string AccountBook::ListEntry(const Account& account) { return account.eMail + " (" + account.companyId + ")"; }

Account AccountBook::Load(int n) {
    lastError_ = {};
    const std::string section = SectionName(n);
    Account account{n, settings_.Get(section, kCompanyId), settings_.Get(section, kEMail), {}};
    SecretStore::Result r = secrets_.Read(section);
    if (r.status == SecretStore::Status::Ok) {
        account.password = r.value;
    } else if (settings_.Has(section, kClearPassword)) {
        // Not migrated yet because no lasting store was there.
        account.password = settings_.Get(section, kClearPassword);
    } else if (r.status != SecretStore::Status::NotFound) {
        lastError_ = {LUMETRA_REASON("lumetra::webshop::AccountReason", "The password of %1 cannot be read: %2"),
                      {section, r.error}};
    }
    return account;
}

bool AccountBook::StorePassword(int n, const std::string& password) {
    const std::string section = SectionName(n);
    SecretStore::Result r = password.empty() ? secrets_.Remove(section) : secrets_.Write(section, password);
    if (r.status != SecretStore::Status::Ok) {
        lastError_ = {LUMETRA_REASON("lumetra::webshop::AccountReason", "The password of %1 cannot be stored: %2"),
                      {section, r.error}};
        return false;
    }
    if (secrets_.Persistent()) settings_.DeleteKey(section, kClearPassword);
    return true;
}

int AccountBook::Add(const Account& account) {
    lastError_ = {};
    if (account.companyId.empty() || account.eMail.empty() || account.password.empty()) return 0;
    for (int n = 1; n <= kMaxAccounts; ++n) {
        if (Exists(n)) continue;
        if (!StorePassword(n, account.password)) return 0;
        settings_.Set(SectionName(n), kCompanyId, account.companyId);
        settings_.Set(SectionName(n), kEMail, account.eMail);
        return n;
    }
    lastError_ = LUMETRA_REASON("lumetra::webshop::AccountReason", "Every account section is taken.");
    return 0;
}

bool AccountBook::Edit(int n, const Account& account) {
    lastError_ = {};
    if (n < 1 || n > kMaxAccounts) return false;
    if (!StorePassword(n, account.password)) return false;
    settings_.Set(SectionName(n), kCompanyId, account.companyId);
    settings_.Set(SectionName(n), kEMail, account.eMail);
    return true;
}

void AccountBook::MoveAccount(int from, int to) {
    const std::string src = SectionName(from);
    const std::string dst = SectionName(to);
    settings_.Set(dst, kCompanyId, settings_.Get(src, kCompanyId));
    settings_.Set(dst, kEMail, settings_.Get(src, kEMail));
    if (settings_.Has(src, kClearPassword)) settings_.Set(dst, kClearPassword, settings_.Get(src, kClearPassword));
    SecretStore::Result r = secrets_.Read(src);
    SecretStore::Result w = r.status == SecretStore::Status::Ok ? secrets_.Write(dst, r.value) : secrets_.Remove(dst);
    if (r.status != SecretStore::Status::Ok && r.status != SecretStore::Status::NotFound)
        lastError_ = {LUMETRA_REASON("lumetra::webshop::AccountReason", "The password of %1 cannot be read: %2"), {src, r.error}};
    else if (w.status != SecretStore::Status::Ok)
        lastError_ = {LUMETRA_REASON("lumetra::webshop::AccountReason", "The password of %1 cannot be stored: %2"),
                      {dst, w.error}};
    secrets_.Remove(src);
    settings_.EraseSection(src);
}

bool AccountBook::Remove(int n) {
    lastError_ = {};
    if (n < 1 || n > kMaxAccounts) return false;
    settings_.EraseSection(SectionName(n));
    secrets_.Remove(SectionName(n));
    for (int j = n; j < kMaxAccounts; ++j)
        if (Exists(j + 1)) MoveAccount(j + 1, j);
    return true;
}

int AccountBook::MigrateClearPasswords() {
    lastError_ = {};
    int moved = 0;
    for (int n = 1; n <= kMaxAccounts; ++n) {
        const std::string section = SectionName(n);
        if (!settings_.Has(section, kClearPassword)) continue;
        const std::string password = settings_.Get(section, kClearPassword);
        if (password.empty()) {
            settings_.DeleteKey(section, kClearPassword);
            continue;
        }
        SecretStore::Result r = secrets_.Write(section, password);
        if (!secrets_.Persistent()) return moved;
        if (r.status != SecretStore::Status::Ok) {
            lastError_ = {
                LUMETRA_REASON("lumetra::webshop::AccountReason", "The password of %1 cannot be moved to the secret store: %2"),
                {section, r.error}};
            continue;
        }
        settings_.DeleteKey(section, kClearPassword);
        ++moved;
    }
    return moved;
}

}  // namespace lumetra::webshop
