/*
 * Tests the webshop client's update check against a local pyftpdlib server: release-date
 * arithmetic and parsing, fetching the offer file and comparing it with the running release,
 * failure messages, retries, time limits, cancellation, signature-checked updater downloads, and
 * where the FTP access comes from. UpdateServerTest gives each test its own temporary root with a
 * LUMETRAIP folder, a server serving that root, and settings aimed at it with a freshly generated
 * signing key. Offer and Publish write the files the client downloads, and PrivateDir hands out
 * download folders that the destructor removes.
 */
#include "reference_webshop.h"
#include "webshop/release_date.h"
#include "webshop/update_check.h"

#include "support/loopback.h"
#include "webshop_fixtures.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lumetra::webshop;

namespace {

// The release date every test passes as the running program's. The cases below expect an offer
// dated on or before it to give NoUpdate, and a later one to give Newer.
constexpr CivilDate kRunning{2025, 8, 26};

// An FTP directory with "LUMETRAIP" served by pyftpdlib.
class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char t[] = "/tmp/webshop-ftp-XXXXXX";
        root = mkdtemp(t);
        // The folder must exist before the server starts, since the client looks for its files
        // under LUMETRAIP.
        std::filesystem::create_directory(root + "/LUMETRAIP");
        server = std::make_unique<webshop_test::FtpServer>(root, "lumetra", "ftp-pass-77");
        // A port of 0 means the Python server never reported a port, so the test stops here
        // instead of failing on every later call.
        ASSERT_NE(server->port(), 0) << "pyftpdlib did not start";
        // forceFtp holds host, user and password joined by semicolons, with the same credentials
        // as access below. ForcedFtpDataOrTheCalculationServiceGiveTheConnection shows
        // CheckForUpdate using it without asking the calculation service.
        settings.forceFtp = server->host() + ";lumetra;ftp-pass-77";
        settings.updateKeyHex = key.publicHex;
        // A short pause keeps the failing cases, which retry, from slowing the suite.
        settings.retryPause = std::chrono::milliseconds(50);
        access = {server->host(), "lumetra", "ftp-pass-77"};
    }
    void TearDown() override {
        // The server process is stopped before its directory is removed beneath it.
        server.reset();
        std::filesystem::remove_all(root);
    }
    // Each call overwrites UPDATE.TXT, so one server can be offered several texts in turn.
    void Offer(const std::string& updateText) { webshop_test::WriteFile(root + "/LUMETRAIP/UPDATE.TXT", updateText); }
    // With no signature, the .sig file is left as it was rather than deleted. A caller that wants
    // it missing must remove it first, as the signature test does.
    void Publish(const std::string& program, const std::optional<std::string>& signature) {
        webshop_test::WriteFile(root + "/LUMETRAIP/Updrift.exe", program);
        if (signature) webshop_test::WriteFile(root + "/LUMETRAIP/Updrift.exe.sig", *signature);
    }
    // MakePrivateDirectory signals failure by returning an empty path and writing the reason to
    // why. Each path is kept in made so the destructor can delete it.
    std::string PrivateDir() {
        std::string why;
        std::string dir = MakePrivateDirectory(&why);
        EXPECT_FALSE(dir.empty()) << why;
        made.push_back(dir);
        return dir;
    }
    // Runs after TearDown and removes every directory that PrivateDir handed out.
    ~UpdateServerTest() override {
        for (const std::string& d : made) std::filesystem::remove_all(d);
    }

    std::string root;
    std::unique_ptr<webshop_test::FtpServer> server;
    // A new key pair for each test. Its public half is the default update key set in SetUp.
    webshop_test::KeyPair key = webshop_test::MakeSigningKey();
    UpdateSettings settings;
    FtpAccess access;
    std::vector<std::string> made;
};

}  // namespace

// Day 0 is 30.12.1899, so 31.12.1899 is 1 and 01.01.1900 is 2. The 2024-02-29 case covers a leap
// day. Today must lie after the running release's 45895.
TEST(ReleaseDate, DayNumbersCountFromTheThirtiethOfDecember1899) {
    const std::vector<std::pair<CivilDate, int>> cases{{{1899, 12, 30}, 0},   {{1899, 12, 31}, 1},    {{1900, 1, 1}, 2},
                                                       {{2000, 1, 1}, 36526}, {{2024, 2, 29}, 45351}, {{2025, 8, 26}, 45895}};
    // The formatted date goes into the failure message, so the failing case can be seen.
    for (const auto& [date, number] : cases) EXPECT_EQ(DayNumber(date), number) << FormatReleaseDate(date);
    EXPECT_GT(TodayDayNumber(), 45895);
}

// Only DD.MM.YYYY with dots is accepted, with whitespace around it allowed. Impossible days such
// as 31.02 or 29.02 of a non-leap year, day 00, month 13, short fields, other separators and
// trailing text are all refused.
TEST(ReleaseDate, OnlyRealDatesInTheFixedFormAreRead) {
    EXPECT_EQ(ParseReleaseDate(" 26.08.2025\t"), (CivilDate{2025, 8, 26}));
    EXPECT_EQ(ParseReleaseDate("29.02.2024"), (CivilDate{2024, 2, 29}));
    for (const char* bad : {"", "31.02.2025", "29.02.2025", "1.8.2025", "26-08-2025", "26.08.25", "2025.08.26", "aa.bb.cccc",
                            "00.01.2025", "26.13.2025", "26.08.2025x"})
        EXPECT_FALSE(ParseReleaseDate(bad)) << bad;
    // Day and month are zero-padded to two digits.
    EXPECT_EQ(FormatReleaseDate({2026, 1, 2}), "02.01.2026");
}

TEST_F(UpdateServerTest, OfferComparedWithTheRunningRelease) {
    // Only the first line decides. An equal or older date gives NoUpdate with that date as
    // offered. An empty first line or an empty file gives NoUpdate with offered left at kRunning,
    // even though 2030 follows on the next line. Bytes in front of the date, and a file with no
    // line end, still yield Newer.
    const std::vector<std::tuple<std::string, UpdateOffer::Status, CivilDate>> cases{
        {"26.08.2025\r\nnotes\r\n", UpdateOffer::Status::NoUpdate, {2025, 8, 26}},
        {"01.03.2024\n", UpdateOffer::Status::NoUpdate, {2024, 3, 1}},
        {"\r\n02.02.2030\r\n", UpdateOffer::Status::NoUpdate, kRunning},  // empty first line
        {"", UpdateOffer::Status::NoUpdate, kRunning},
        {"\xEF\xBB\xBF"
         "27.08.2025\r\n",
         UpdateOffer::Status::Newer,
         {2025, 8, 27}},
        {"01.01.2026", UpdateOffer::Status::Newer, {2026, 1, 1}},
    };
    for (const auto& [text, status, offered] : cases) {
        Offer(text);
        // Each call opens its own connection and downloads the file again.
        const UpdateOffer offer = FetchUpdateOffer(settings, access, kRunning);
        EXPECT_EQ(offer.status, status) << text << " " << offer.error;
        EXPECT_EQ(offer.offered, offered) << text;
    }
    // A first line that is not a date counts as Failed, not as NoUpdate, and the error says so.
    Offer("next week\r\n");
    const UpdateOffer bad = FetchUpdateOffer(settings, access, kRunning);
    EXPECT_EQ(bad.status, UpdateOffer::Status::Failed);
    EXPECT_NE(bad.error.find("not a date"), std::string::npos);
}

TEST_F(UpdateServerTest, ActiveModeWorksToo) {
    Offer("26.08.2025");
    // Active mode makes the server connect back for the data channel. The check must give the same
    // result as in passive mode.
    settings.passive = false;
    EXPECT_EQ(FetchUpdateOffer(settings, access, kRunning).status, UpdateOffer::Status::NoUpdate);
}

// Each way of failing has its own message, and no message may contain the password that was used.
TEST_F(UpdateServerTest, MissingPiecesSayWhatFailed) {
    FtpAccess wrongPassword = access;
    wrongPassword.password = "nope";
    FtpAccess deadHost = access;
    deadHost.host = "127.0.0.1:" + std::to_string(webshop_test::UnusedPort());
    FtpAccess hostile = access;
    // A slash and an at-sign in the host field are expected to be refused as not a host name.
    hostile.host = "127.0.0.1/x@evil.example";
    const std::vector<std::pair<FtpAccess, std::string>> cases{
        {access, "no file LUMETRAIP/UPDATE.TXT"},
        {wrongPassword, "refused the login of user lumetra"},
        {deadHost, "no connection to the FTP server"},
        {hostile, "is not a host name"},
    };
    for (const auto& [a, message] : cases) {
        const UpdateOffer offer = FetchUpdateOffer(settings, a, kRunning);
        EXPECT_EQ(offer.status, UpdateOffer::Status::Failed);
        EXPECT_NE(offer.error.find(message), std::string::npos) << offer.error;
        EXPECT_EQ(offer.error.find(a.password), std::string::npos) << "no password in messages";
    }
    // With the folder gone, the message moves from a missing file to a missing directory.
    std::filesystem::remove_all(root + "/LUMETRAIP");
    EXPECT_NE(FetchUpdateOffer(settings, access, kRunning).error.find("no directory LUMETRAIP"), std::string::npos);
}

// The server accepts each connection and closes it without a greeting. The client is expected to
// make exactly three attempts, 20 ms apart, and then report Failed.
TEST(UpdateConnect, ThreeAttemptsWhenTheServerHangsUp) {
    // A server that takes each connection and closes it without a greeting.
    std::uint16_t port = 0;
    // port is read after this call, so BindLoopback fills it in with the port it bound.
    const int fd = ondex::test::BindLoopback(SOCK_STREAM, port, 8);
    std::atomic<int> accepted{0};
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop) {
            // The 50 ms poll lets the loop see stop. A blocking accept would leave join waiting
            // forever.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0) {
                ++accepted;
                ::close(c);
            }
        }
    });
    UpdateSettings s;
    s.retryPause = std::chrono::milliseconds(20);
    const UpdateOffer offer = FetchUpdateOffer(s, {"127.0.0.1:" + std::to_string(port), "u", "p"}, kRunning);
    // stop is set only after the check has returned, so every attempt has been counted before
    // join.
    stop = true;
    server.join();
    ::close(fd);
    EXPECT_EQ(offer.status, UpdateOffer::Status::Failed);
    EXPECT_EQ(accepted.load(), 3);
}

// A fake server that greets, answers 331 until it sees PASS, and 530 after that. accepted must
// stay 0: credentials holding CR, LF or DEL have to be refused before any connection is made.
TEST(UpdateConnect, LineEndsInUserOrPasswordNeverReachTheServer) {
    // A control connection that records every command line it receives.
    std::uint16_t port = 0;
    const int fd = ondex::test::BindLoopback(SOCK_STREAM, port, 8);
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    // Written only by the server thread and read after join, which orders the accesses.
    std::string received;
    std::thread server([&] {
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) continue;
            ++accepted;
            const std::string greeting = "220 ready\r\n";
            ::send(c, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            char buffer[512];
            for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(n));
                const std::string reply = received.find("PASS") == std::string::npos ? "331 password\r\n" : "530 no\r\n";
                ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    });
    const std::string host = "127.0.0.1:" + std::to_string(port);
    UpdateSettings s;
    s.retryPause = std::chrono::milliseconds(20);
    // CR LF in the user, CR LF in the password, a bare LF in the password, and a DEL byte in the
    // user.
    const FtpAccess hostile[] = {{host, "lumetra\r\nMKD injected", "pw"},
                                 {host, "lumetra", "pw\r\nMKD injected"},
                                 {host, "lumetra", "pw\nDELE UPDATE.TXT"},
                                 {host, "lumetra\x7F", "pw"}};
    std::vector<std::string> errors;
    for (const FtpAccess& access : hostile) errors.push_back(FetchUpdateOffer(s, access, kRunning).error);
    stop = true;
    server.join();
    ::close(fd);
    for (const std::string& error : errors) EXPECT_NE(error.find("control character; refused"), std::string::npos) << error;
    EXPECT_EQ(accepted.load(), 0) << received;
    EXPECT_EQ(received.find("MKD"), std::string::npos);
}

// At 2 bytes a second, the 12-byte first line plus 4000 spaces would take about 2000 s to arrive.
// The limits set below must end the transfer well inside 20 s.
TEST(UpdateConnect, ADrippingServerIsGivenUpInTimeAndACheckCanBeCancelled) {
    webshop_test::TempDir root{"webshop-drip"};
    std::filesystem::create_directory(root.path + "/LUMETRAIP");
    webshop_test::WriteFile(root.path + "/LUMETRAIP/UPDATE.TXT", "24.12.2099\r\n" + std::string(4000, ' '));
    // The last argument, 2, throttles the data channel to 2 bytes a second.
    webshop_test::FtpServer server(root.path, "lumetra", "pw", 2);
    ASSERT_NE(server.port(), 0) << "pyftpdlib did not start";
    UpdateSettings s;
    s.transferAllowance = std::chrono::milliseconds(1500);
    s.minimumRate = 1024;
    const auto start = std::chrono::steady_clock::now();
    const UpdateOffer offer = FetchUpdateOffer(s, {server.host(), "lumetra", "pw"}, kRunning);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(offer.status, UpdateOffer::Status::Failed);
    EXPECT_NE(offer.error.find("took too long; given up"), std::string::npos) << offer.error;
    EXPECT_LT(took, std::chrono::seconds(20)) << "2000 s at 2 bytes a second";

    // Cancelled from another thread, as closing the window does.
    s.transferAllowance = std::chrono::hours(1);
    // The lambda copies s.cancel and uses it through ->, so the thread and s reach the same flag.
    std::thread closer([flag = s.cancel] {
        // Half a second lets the connection and the slow transfer get under way before the cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        flag->store(true);
    });
    const UpdateOffer cancelled = FetchUpdateOffer(s, {server.host(), "lumetra", "pw"}, kRunning);
    closer.join();
    EXPECT_EQ(cancelled.error, "the update check was cancelled");
}

// Each case publishes a 100 KB program and a different signature or key. Sign returns the 64 raw
// bytes of a detached signature, and a public key is 64 hex digits. A truncated 63-byte signature
// and the key "zz" are therefore refused on form, before any check against the program.
TEST_F(UpdateServerTest, UpdaterRunsOnlyWithAGoodSignature) {
    const std::string program = "#!/bin/sh\necho updated\n" + std::string(100000, 'x');
    struct Case {
        const char* what;
        std::optional<std::string> signature;
        std::string keyHex;
        std::string refusal;
    };
    const webshop_test::KeyPair other = webshop_test::MakeSigningKey();
    const std::vector<Case> cases{
        {"good", webshop_test::Sign(key, program), key.publicHex, ""},
        {"missing", std::nullopt, key.publicHex, "no file LUMETRAIP/Updrift.exe.sig"},
        {"other key", webshop_test::Sign(other, program), key.publicHex, "does not match"},
        {"of other data", webshop_test::Sign(key, program + " "), key.publicHex, "does not match"},
        {"short", webshop_test::Sign(key, program).substr(0, 63), key.publicHex, "64 bytes"},
        {"bad key", webshop_test::Sign(key, program), "zz", "not 64 hex digits"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's signature, since Publish leaves it in place for the missing
        // case.
        std::filesystem::remove(root + "/LUMETRAIP/Updrift.exe.sig");
        Publish(program, c.signature);
        settings.updateKeyHex = c.keyHex;
        const std::string dir = PrivateDir();
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        // The download folder must be readable, writable and searchable by its owner only.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const UpdaterDownload d = DownloadUpdater(settings, access, dir);
        if (c.refusal.empty()) {
            ASSERT_TRUE(d.verified) << d.error;
            EXPECT_EQ(webshop_test::ReadFile(d.path), program);
            // A verified updater is stored executable.
            EXPECT_EQ(::access(d.path.c_str(), X_OK), 0);
        } else {
            EXPECT_FALSE(d.verified) << c.what;
            EXPECT_NE(d.error.find(c.refusal), std::string::npos) << c.what << ": " << d.error;
            // On every refusal the downloaded program is removed again, so the folder is left
            // empty.
            EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.what << ": the download is deleted";
        }
    }
}

// With forceFtp set, the check succeeds even though the calculation service address leads nowhere.
// With forceFtp cleared, the service's answer supplies the access. With neither available,
// ResolveFtpAccess keeps the defaults it was given.
TEST_F(UpdateServerTest, ForcedFtpDataOrTheCalculationServiceGiveTheConnection) {
    Offer("26.08.2025");
    FtpAccess used;
    ServiceConfig nowhere;
    // UnusedPort returns a port nothing listens on, so any request to this service fails.
    nowhere.calcHost = "http://127.0.0.1:" + std::to_string(webshop_test::UnusedPort());
    nowhere.calcBackupHost = "";
    EXPECT_EQ(CheckForUpdate(settings, nowhere, kRunning, &used).status, UpdateOffer::Status::NoUpdate);
    EXPECT_EQ(used.host, server->host());

    // Without FORCEFTP the service's "GetConnectUpdates" answer is used.
    webshopsim::ReferenceWebshop::Options options;
    // Spaces around each field. Because used.host and used.password come back exact, the client
    // must trim each field.
    options.connectUpdatesAnswer = " " + server->host() + " ; lumetra ; ftp-pass-77 ";
    webshopsim::ReferenceWebshop shop(options);
    ASSERT_NE(shop.Start(), 0);
    ServiceConfig services;
    services.calcHost = shop.BaseUrl();
    services.calcBackupHost = "";
    settings.forceFtp.clear();
    EXPECT_EQ(CheckForUpdate(settings, services, kRunning, &used).status, UpdateOffer::Status::NoUpdate);
    EXPECT_EQ(used.host, server->host());
    EXPECT_EQ(used.password, "ftp-pass-77");
    const auto requests = shop.Requests();
    ASSERT_FALSE(requests.empty());
    const std::string& call = requests.back().body;
    // The request body carries typed XML fields. These three identify the caller to the service.
    EXPECT_NE(call.find("<manufacturer xsi:type=\"xsd:string\">SLVN</manufacturer>"), std::string::npos);
    EXPECT_NE(call.find("<customerid xsi:type=\"xsd:int\">40815</customerid>"), std::string::npos);
    EXPECT_NE(call.find("<funckey xsi:type=\"xsd:string\">INFO_FTPRuvo3C</funckey>"), std::string::npos);

    // No service: the built-in defaults stay.
    FtpAccess kept{"keep", "u", "p"};
    std::string why;
    // A false result leaves kept untouched and explains the failure in why.
    EXPECT_FALSE(ResolveFtpAccess(settings, nowhere, kept, &why));
    EXPECT_EQ(kept.host, "keep");
    EXPECT_NE(why.find("no calculation service answered"), std::string::npos);
}

TEST(UpdateSettings, DefaultsAndKeys) {
    MemoryKeyValueStore kv;
    // An empty store yields the built-in values: passive mode, the default update key and the
    // default FTP host.
    UpdateSettings d = UpdateSettings::Read(kv);
    EXPECT_TRUE(d.passive);
    EXPECT_EQ(d.updateKeyHex, UpdateSettings::kDefaultUpdateKey);
    EXPECT_EQ(d.defaults.host, UpdateSettings::kDefaultFtpHost);
    // MAIN holds FTPMode, where "Active" turns passive off, NOUPDATECHECK and ProxyPort. WEBSHOP
    // holds UpdateKey and FTPHost.
    kv.Set("MAIN", "FTPMode", "Active");
    kv.Set("MAIN", "NOUPDATECHECK", "1");
    kv.Set("MAIN", "ProxyPort", "3128");
    kv.Set("WEBSHOP", "UpdateKey", "ab");
    kv.Set("WEBSHOP", "FTPHost", "ftp.example:21");
    UpdateSettings s = UpdateSettings::Read(kv);
    EXPECT_FALSE(s.passive);
    EXPECT_TRUE(s.noUpdateCheck);
    EXPECT_EQ(s.proxyPort, 3128);
    EXPECT_EQ(s.updateKeyHex, "ab");
    EXPECT_EQ(s.defaults.host, "ftp.example:21");
    // The updater is given the program directory followed by /WCLIP.
    EXPECT_EQ(UpdaterArguments("/opt/lumetra"), (std::vector<std::string>{"/opt/lumetra", "/WCLIP"}));
}
