#include "webshop/accounts.h"
#include "webshop/key_value_store.h"
#include "webshop/secret_store.h"

#include "lasting_store.h"

#include <gtest/gtest.h>

using namespace lumetra::webshop;

namespace {

// A desktop store that is not there, as QtKeychain reports it without a bus.
class MissingStore : public SecretStore {
public:
    Result Read(const std::string&) override { return Gone(); }
    Result Write(const std::string&, const std::string&) override { return Gone(); }
    Result Remove(const std::string&) override { return Gone(); }
    bool Persistent() const override { return true; }
    int calls = 0;

private:
    Result Gone() {
        ++calls;
        return {Status::Unavailable, {}, "no session bus"};
    }
};

using webshop_test::LastingStore;

struct Book {
    MemoryKeyValueStore settings;
    LastingStore secrets;
    AccountBook book{settings, secrets};

    void Put(int n, const std::string& company, const std::string& mail, const std::string& password) {
        ASSERT_EQ(book.Edit(n, {n, company, mail, password}), true);
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (const Account& a : book.List()) out.push_back(std::to_string(a.section) + ":" + AccountBook::ListEntry(a));
        return out;
    }
};

}  // namespace

TEST(Accounts, AddTakesTheFirstFreeSectionAndDeleteMovesTheRestUp) {
    Book b;
    b.Put(1, "BOW", "shop1", "p1");
    b.Put(2, "SLVN", "shop2", "p2");
    b.Put(3, "DRM", "shop3", "p3");
    EXPECT_EQ(b.book.Add({0, "BOW", "shop4", "p4"}), 4);
    EXPECT_EQ(b.Entries(), (std::vector<std::string>{"1:shop1 (BOW)", "2:shop2 (SLVN)", "3:shop3 (DRM)", "4:shop4 (BOW)"}));

    ASSERT_TRUE(b.book.Remove(2));
    EXPECT_EQ(b.Entries(), (std::vector<std::string>{"1:shop1 (BOW)", "2:shop3 (DRM)", "3:shop4 (BOW)"}));
    // The passwords move with their accounts; the last section is gone.
    EXPECT_EQ(b.book.Load(2).password, "p3");
    EXPECT_EQ(b.book.Load(3).password, "p4");
    EXPECT_EQ(b.secrets.Read("USER0004").status, SecretStore::Status::NotFound);
    EXPECT_FALSE(b.settings.Has("USER0004", "CompanyId"));
    // A freed section is reused by the next Add.
    EXPECT_EQ(b.book.Add({0, "BOW", "shop5", "p5"}), 4);
}

TEST(Accounts, PasswordsNeverReachTheSettings) {
    Book b;
    ASSERT_EQ(b.book.Add({0, "BOW", "shop1", "s3cret"}), 1);
    EXPECT_FALSE(b.settings.Has("USER0001", "Password"));
    EXPECT_EQ(b.secrets.Read("USER0001").value, "s3cret");
    EXPECT_EQ(b.book.List().at(0).password, "");
    EXPECT_EQ(b.book.Load(1).password, "s3cret");
}

TEST(Accounts, IncompleteAddStoresNothing) {
    for (const Account& a : {Account{0, "", "m", "p"}, Account{0, "BOW", "", "p"}, Account{0, "BOW", "m", ""}}) {
        Book b;
        EXPECT_EQ(b.book.Add(a), 0);
        EXPECT_TRUE(b.book.List().empty());
        EXPECT_EQ(b.secrets.Read("USER0001").status, SecretStore::Status::NotFound);
    }
}

TEST(Accounts, EditWritesEmptyValuesToo) {
    Book b;
    b.Put(1, "BOW", "shop1", "p1");
    ASSERT_TRUE(b.book.Edit(1, {1, "BOW", "", ""}));
    EXPECT_EQ(b.settings.Get("USER0001", "eMail", "missing"), "");
    EXPECT_EQ(b.book.Load(1).password, "");
    // Clearing the company code removes the account from the list.
    ASSERT_TRUE(b.book.Edit(1, {1, "", "x", "y"}));
    EXPECT_TRUE(b.book.List().empty());
    EXPECT_FALSE(b.book.Edit(0, {0, "BOW", "x", "y"}));
    EXPECT_FALSE(b.settings.Has("USER0000", "CompanyId"));
}

TEST(Accounts, DeleteFollowsTheSectionRuleAcrossGaps) {
    // Sections 1, 2 and 4: deleting 1 moves 2 to 1 and 4 to 3.
    Book b;
    b.Put(1, "BOW", "a", "pa");
    b.Put(2, "BOW", "b", "pb");
    b.Put(4, "BOW", "d", "pd");
    ASSERT_TRUE(b.book.Remove(1));
    EXPECT_EQ(b.Entries(), (std::vector<std::string>{"1:b (BOW)", "3:d (BOW)"}));
    EXPECT_EQ(b.book.Load(3).password, "pd");
    EXPECT_FALSE(b.book.Remove(0));
    EXPECT_EQ(b.book.List().size(), 2u);
}

TEST(Accounts, ClearPasswordsAreMovedOnceAndRemoved) {
    Book b;
    b.settings.Set("USER0001", "CompanyId", "BOW");
    b.settings.Set("USER0001", "eMail", "shop1");
    b.settings.Set("user0001", "PASSWORD", "old-clear");  // keys match without regard to case
    b.settings.Set("USER0002", "CompanyId", "BOW");
    b.settings.Set("USER0002", "Password", "");
    EXPECT_EQ(b.book.MigrateClearPasswords(), 1);
    EXPECT_FALSE(b.settings.Has("USER0001", "Password"));
    EXPECT_FALSE(b.settings.Has("USER0002", "Password"));
    EXPECT_EQ(b.secrets.Read("USER0001").value, "old-clear");
    EXPECT_EQ(b.book.MigrateClearPasswords(), 0);
    EXPECT_EQ(b.book.Load(1).password, "old-clear");
}

TEST(Accounts, WithoutSecretStoreTheSessionKeepsPasswordsAndTheFileKeepsItsOwn) {
    MemoryKeyValueStore settings;
    MissingStore missing;
    FallbackSecretStore secrets(missing);
    AccountBook book(settings, secrets);
    settings.Set("USER0001", "CompanyId", "BOW");
    settings.Set("USER0001", "Password", "clear-one");

    EXPECT_EQ(book.MigrateClearPasswords(), 0);
    EXPECT_FALSE(secrets.Persistent());
    EXPECT_NE(secrets.notice().find("no session bus"), std::string::npos);
    EXPECT_NE(secrets.notice().find("this session only"), std::string::npos);
    // Removing the key would lose the password at the end of the session.
    EXPECT_EQ(settings.Get("USER0001", "Password"), "clear-one");
    EXPECT_EQ(book.Load(1).password, "clear-one");

    ASSERT_EQ(book.Add({0, "BOW", "shop2", "typed"}), 2);
    EXPECT_FALSE(settings.Has("USER0002", "Password"));
    EXPECT_EQ(book.Load(2).password, "typed");
    // The missing store is asked once, then the session takes over.
    EXPECT_EQ(missing.calls, 1);
}

TEST(Accounts, SectionNamesArePaddedToFourDigits) {
    EXPECT_EQ(AccountBook::SectionName(1), "USER0001");
    EXPECT_EQ(AccountBook::SectionName(100), "USER0100");
}
