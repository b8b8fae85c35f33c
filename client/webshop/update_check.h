#pragma once
#include "webshop/key_value_store.h"
#include "webshop/release_date.h"
#include "webshop/soap_services.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::webshop {

// Where the update files are: host (may carry ":port"), user and password.
struct FtpAccess {
    std::string host;
    std::string user;
    std::string password;
};

// Everything the update check reads from the settings file.
struct UpdateSettings {
    // The maker's update server and the account of the service's
    // "GetConnectUpdates" call. Settings of section "WEBSHOP" ("FTPHost",
    // "FTPUser", "FTPPassword", "UpdateCustomerId", "UpdatePassword") with
    // these defaults.
    static constexpr const char* kDefaultFtpHost = "update.brelo.example";
    static constexpr const char* kDefaultFtpUser = "lumetra";
    static constexpr const char* kDefaultFtpPassword = "lumetra-update";
    static constexpr int kDefaultCustomerId = 40815;
    static constexpr const char* kDefaultUpdatePassword = "LUMUPDATE";
    // Public Ed25519 key (hex) of the maker's release signatures; setting
    // "UpdateKey" of section "WEBSHOP".
    static constexpr const char* kDefaultUpdateKey = "828e611ee538b924cbca6eedf736bc824673eef4d85d604124e3adb01d3ca751";

    FtpAccess defaults{kDefaultFtpHost, kDefaultFtpUser, kDefaultFtpPassword};
    int customerId = kDefaultCustomerId;
    std::string updatePassword = kDefaultUpdatePassword;
    std::string updateKeyHex = kDefaultUpdateKey;
    // Section "MAIN".
    std::string forceFtp;
    bool passive = true;  // "FTPMode": "Passive" (default) or anything else for active
    std::string proxyServer;
    std::string proxyUser;
    std::string proxyPassword;
    int proxyPort = 0;
    bool noUpdateCheck = false;
    int lastUpdateCheck = 0;
    // Pause before a further connect attempt.
    std::chrono::milliseconds retryPause{2000};
    // A transfer may take transferAllowance plus the time its bytes take at
    // minimumRate (what has arrived so far; at most the file's bound), so a
    // server that drips its bytes cannot hold the check: UPDATE.TXT (at most
    // 64 KB) ends within 32 s, the updater (at most 512 MB) within 4.6 h of
    // steady transfer.
    std::chrono::milliseconds transferAllowance{30000};
    std::uint32_t minimumRate = 32 * 1024;  // bytes a second
    // Set from any thread to end a running check or download at once (the
    // window sets it when it closes); copies share it.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

    static UpdateSettings Read(const KeyValueStore& settings);
};

// The FTP connection data: "FORCEFTP" when set, else the answer of the
// calculation service's "GetConnectUpdates" (found by the fail-over lookup).
// False when neither gives them; access then keeps what it held. why says
// what failed.
bool ResolveFtpAccess(const UpdateSettings& settings, const ServiceConfig& services, FtpAccess& access,
                      std::string* why = nullptr);

// What the server offers.
struct UpdateOffer {
    enum class Status { NoUpdate, Newer, Failed } status = Status::Failed;
    CivilDate offered;
    CivilDate running;
    std::string error;  // Failed: which step failed (no password in it)
    bool badDate = false;  // Failed because the first line is not a date
};

// Reads the first line of "LUMETRAIP/UPDATE.TXT" (three connect attempts) and
// compares it with the running release. An empty first line counts as the
// running release.
UpdateOffer FetchUpdateOffer(const UpdateSettings& settings, const FtpAccess& access, const CivilDate& running);

// The whole look-up: the built-in FTP data, replaced by ResolveFtpAccess when
// it succeeds, then FetchUpdateOffer. access receives the data used.
UpdateOffer CheckForUpdate(const UpdateSettings& settings, const ServiceConfig& services, const CivilDate& running,
                           FtpAccess* access = nullptr);
// "no update (offered DD.MM.YYYY, running DD.MM.YYYY)", "update DD.MM.YYYY
// available" or the failure.
std::string DescribeOffer(const UpdateOffer& offer);

struct UpdaterDownload {
    bool verified = false;
    std::string path;  // the updater, when verified
    std::string error;  // why it was refused
};

// Downloads "Updrift.exe" and "Updrift.exe.sig" from "LUMETRAIP" into
// directory (which should be private) and checks the detached Ed25519
// signature of the whole file against the update key. On any failure both
// files are deleted again.
UpdaterDownload DownloadUpdater(const UpdateSettings& settings, const FtpAccess& access, const std::string& directory);

// True when signature (64 bytes) is the key's signature of data.
bool VerifyUpdateSignature(std::string_view data, const std::string& signature, const std::string& publicKeyHex,
                           std::string* why = nullptr);

// A fresh directory only this user can read; empty with why on failure.
std::string MakePrivateDirectory(std::string* why);

// The updater's arguments: the program directory and "/WCLIP".
std::vector<std::string> UpdaterArguments(const std::string& programDir);
// Starts the updater without a shell, from its own directory, and does not
// wait for it. False with why when it could not be started.
bool StartUpdater(const std::string& updaterPath, const std::string& programDir, std::string* why);

}  // namespace lumetra::webshop
