#include "webshop/update_check.h"

#include "webshop/cancel_flag.h"

#include "shape/text_tools.h"
#include "shape/utf8_path.h"
#include "webshop/updater_files.h"
#include "webshop/http_client.h"
#include "webshop/webshop_error.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace lumetra::webshop {
namespace {

constexpr const char* kDirectory = "LUMETRAIP";
constexpr const char* kUpdateFile = "UPDATE.TXT";
constexpr const char* kUpdater = "Updrift.exe";
constexpr curl_off_t kMaxUpdateText = 64 * 1024;
constexpr curl_off_t kMaxUpdater = 512LL * 1024 * 1024;

// A host name or IPv4 address, optionally with ":port". Anything else could
// change the meaning of the URL it goes into.
bool ValidFtpHost(const std::string& host) {
    const std::size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return std::stoi(port) > 0 && std::stoi(port) < 65536;
}

// User and password go into FTP commands: a line end in them would end the
// command and start another one on the server.
bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

struct Sink {
    std::string* text = nullptr;
    std::FILE* file = nullptr;
    curl_off_t limit = 0;
    curl_off_t written = 0;
};

// The total time-out and the cancel flag of one transfer, checked by
// libcurl's progress callback.
struct TransferClock {
    const UpdateSettings* settings = nullptr;
    curl_off_t limit = 0;
    std::chrono::steady_clock::time_point start;
    bool timedOut = false;
    bool cancelled = false;
};

// Either the check's own flag (closing the window sets it) or the worker
// thread's.
bool Cancelled(const UpdateSettings& s) { return (s.cancel && s.cancel->load()) || ThreadCancelled(); }

int Progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* clock = static_cast<TransferClock*>(user);
    if (Cancelled(*clock->settings)) {
        clock->cancelled = true;
        return 1;
    }
    // What has arrived earns time, not what the server announces: a server
    // that drips its bytes runs out of time soon after the allowance.
    const curl_off_t size = std::min(now, clock->limit);
    const auto allowed = clock->settings->transferAllowance +
                         std::chrono::milliseconds(size * 1000 / std::max<curl_off_t>(clock->settings->minimumRate, 1));
    if (std::chrono::steady_clock::now() - clock->start > allowed) {
        clock->timedOut = true;
        return 1;
    }
    return 0;
}

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->written + static_cast<curl_off_t>(n) > sink->limit) return 0;
    sink->written += static_cast<curl_off_t>(n);
    if (sink->text) sink->text->append(data, n);
    if (sink->file && std::fwrite(data, 1, n, sink->file) != n) return 0;
    return n;
}

bool ConnectFailure(CURLcode rc) {
    return rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_COULDNT_RESOLVE_HOST ||
           rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING ||
           rc == CURLE_FTP_WEIRD_SERVER_REPLY;
}

std::string Describe(CURLcode rc, const char* errorText, const FtpAccess& access, const std::string& file) {
    switch (rc) {
        case CURLE_REMOTE_ACCESS_DENIED:
            return "no directory " + std::string(kDirectory) + " on " + access.host;
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return "no file " + std::string(kDirectory) + "/" + file + " on " + access.host;
        case CURLE_LOGIN_DENIED:
            return "the FTP server " + access.host + " refused the login of user " + access.user;
        default:
            break;
    }
    if (ConnectFailure(rc)) return "no connection to the FTP server " + access.host + ": " + errorText;
    return "FTP transfer of " + file + " from " + access.host + " failed: " + errorText;
}

// Fetches one file of the update directory into sink; empty on success,
// else what failed. Up to three attempts when the connection fails.
std::string FetchFile(const UpdateSettings& s, const FtpAccess& access, const std::string& file, Sink& sink) {
    if (!ValidFtpHost(access.host)) return "the FTP host \"" + access.host + "\" is not a host name";
    if (HasControlCharacter(access.user) || HasControlCharacter(access.password))
        return "the FTP user or password holds a control character; refused";
    EnsureCurlInitialised();
    const std::string url = "ftp://" + access.host + "/" + kDirectory + "/" + file;
    std::string last;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1) {
            // The pause ends early when the check is cancelled.
            const auto until = std::chrono::steady_clock::now() + s.retryPause;
            while (!Cancelled(s) && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (Cancelled(s)) return "the update check was cancelled";
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) return "libcurl cannot be started";
        CURL* c = curl.get();
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(c, CURLOPT_USERNAME, access.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, access.password.c_str());
        curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
        // A stalled transfer ends instead of hanging the check.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, sink.limit);
        if (!s.passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        if (!s.proxyServer.empty()) {
            curl_easy_setopt(c, CURLOPT_PROXY, s.proxyServer.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(s.proxyPort));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, s.proxyUser.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, s.proxyPassword.c_str());
        }
        TransferClock clock{&s, sink.limit, std::chrono::steady_clock::now()};
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &clock);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        sink.written = 0;
        if (sink.text) sink.text->clear();
        if (sink.file) std::rewind(sink.file);
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_OK) return {};
        if (clock.cancelled) return "the update check was cancelled";
        if (clock.timedOut) return "FTP transfer of " + file + " from " + access.host + " took too long; given up";
        last = Describe(rc, errorText[0] ? errorText : curl_easy_strerror(rc), access, file);
        if (!ConnectFailure(rc)) break;
    }
    return last;
}

std::string FirstLine(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string line = text.substr(0, end);
    // A byte-order mark written by a Windows editor is not part of the date.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    return std::string(TrimText(line));
}

}  // namespace

UpdateSettings UpdateSettings::Read(const KeyValueStore& kv) {
    UpdateSettings s;
    s.defaults.host = kv.Get("WEBSHOP", "FTPHost", kDefaultFtpHost);
    s.defaults.user = kv.Get("WEBSHOP", "FTPUser", kDefaultFtpUser);
    s.defaults.password = kv.Get("WEBSHOP", "FTPPassword", kDefaultFtpPassword);
    s.customerId = kv.GetInt("WEBSHOP", "UpdateCustomerId", kDefaultCustomerId);
    s.updatePassword = kv.Get("WEBSHOP", "UpdatePassword", kDefaultUpdatePassword);
    s.updateKeyHex = kv.Get("WEBSHOP", "UpdateKey", kDefaultUpdateKey);
    s.forceFtp = kv.Get("MAIN", "FORCEFTP");
    s.passive = kv.Get("MAIN", "FTPMode", "Passive") == "Passive";
    s.proxyServer = kv.Get("MAIN", "ProxyServer");
    s.proxyUser = kv.Get("MAIN", "ProxyUsername");
    s.proxyPassword = kv.Get("MAIN", "ProxyPassword");
    s.proxyPort = kv.GetInt("MAIN", "ProxyPort", 0);
    s.noUpdateCheck = kv.GetInt("MAIN", "NOUPDATECHECK", 0) == 1;
    s.lastUpdateCheck = kv.GetInt("MAIN", "LastUpdateCheck", 0);
    return s;
}

bool ResolveFtpAccess(const UpdateSettings& s, const ServiceConfig& services, FtpAccess& access, std::string* why) {
    std::string answer = s.forceFtp;
    if (answer.empty()) {
        std::vector<std::string> failures;
        std::optional<SoapService> calc = FindCalcService(services, std::chrono::seconds(60), &failures);
        if (!calc) {
            if (why) {
                *why = "no calculation service answered";
                for (const std::string& f : failures) *why += "; " + f;
            }
            return false;
        }
        try {
            answer = calc->GetConnectUpdates("SLVN", s.customerId, s.updatePassword, "INFO_FTPRuvo3C", "");
        } catch (const WebshopError& e) {
            if (why) *why = e.what();
            return false;
        }
    }
    std::vector<std::string_view> fields;
    SplitFields(answer, ";", fields, 10);
    access = {std::string(FieldAt(fields, 0)), std::string(FieldAt(fields, 1)), std::string(FieldAt(fields, 2))};
    return true;
}

UpdateOffer FetchUpdateOffer(const UpdateSettings& s, const FtpAccess& access, const CivilDate& running) {
    UpdateOffer offer;
    offer.running = running;
    std::string text;
    Sink sink{&text, nullptr, kMaxUpdateText, 0};
    offer.error = FetchFile(s, access, kUpdateFile, sink);
    if (!offer.error.empty()) return offer;
    const std::string line = FirstLine(text);
    if (line.empty()) {
        offer.offered = running;
    } else if (auto date = ParseReleaseDate(line)) {
        offer.offered = *date;
    } else {
        offer.error = std::string(kUpdateFile) + ": the first line is not a date DD.MM.YYYY";
        offer.badDate = true;
        return offer;
    }
    offer.status = offer.offered > running ? UpdateOffer::Status::Newer : UpdateOffer::Status::NoUpdate;
    return offer;
}

UpdateOffer CheckForUpdate(const UpdateSettings& s, const ServiceConfig& services, const CivilDate& running,
                           FtpAccess* accessOut) {
    FtpAccess access = s.defaults;
    ResolveFtpAccess(s, services, access);
    if (accessOut) *accessOut = access;
    return FetchUpdateOffer(s, access, running);
}

std::string DescribeOffer(const UpdateOffer& offer) {
    switch (offer.status) {
        case UpdateOffer::Status::NoUpdate:
            return "no update (offered " + FormatReleaseDate(offer.offered) + ", running " + FormatReleaseDate(offer.running) +
                   ")";
        case UpdateOffer::Status::Newer:
            return "update " + FormatReleaseDate(offer.offered) + " available";
        case UpdateOffer::Status::Failed:
            break;
    }
    return "update check failed: " + offer.error;
}

bool VerifyUpdateSignature(std::string_view data, const std::string& signature, const std::string& publicKeyHex,
                           std::string* why) {
    if (sodium_init() < 0) {
        if (why) *why = "the signature library cannot be started";
        return false;
    }
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLength = 0;
    if (sodium_hex2bin(key, sizeof key, publicKeyHex.data(), publicKeyHex.size(), nullptr, &keyLength, nullptr) != 0 ||
        keyLength != sizeof key) {
        if (why) *why = "the update key is not 64 hex digits";
        return false;
    }
    if (signature.size() != crypto_sign_BYTES) {
        if (why) *why = "the signature file does not hold 64 bytes";
        return false;
    }
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(data.data()), data.size(), key) != 0) {
        if (why) *why = "the signature does not match";
        return false;
    }
    return true;
}

UpdaterDownload DownloadUpdater(const UpdateSettings& s, const FtpAccess& access, const std::string& directory) {
    UpdaterDownload result;
    const std::string path = directory + "/" + kUpdater;
    const std::string sigPath = path + ".sig";
    auto refuse = [&](std::string why) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(path), ec);
        std::filesystem::remove(PathFromUtf8(sigPath), ec);
        result.error = std::move(why);
        return result;
    };
    {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(OpenForWriting(path), std::fclose);
        if (!file) return refuse(path + ": cannot be written: " + std::strerror(errno));
        Sink sink{nullptr, file.get(), kMaxUpdater, 0};
        std::string error = FetchFile(s, access, kUpdater, sink);
        if (std::fflush(file.get()) != 0 && error.empty()) error = path + ": cannot be written";
        if (!error.empty()) return refuse(error);
    }
    std::string signature;
    Sink sigSink{&signature, nullptr, 1024, 0};
    if (std::string error = FetchFile(s, access, std::string(kUpdater) + ".sig", sigSink); !error.empty()) return refuse(error);
    // The updater is checked where it lies, mapped rather than read into
    // memory: it may be hundreds of megabytes.
    std::string why;
    const bool good = WithFileBytes(
        path, [&](std::string_view bytes) { return VerifyUpdateSignature(bytes, signature, s.updateKeyHex, &why); }, why);
    if (!good) return refuse(why);
    std::ofstream(PathFromUtf8(sigPath), std::ios::binary) << signature;
    if (!MakeOwnerProgram(path, why)) return refuse(path + ": " + why);
    result.verified = true;
    result.path = path;
    return result;
}

std::vector<std::string> UpdaterArguments(const std::string& programDir) { return {programDir, "/WCLIP"}; }

}  // namespace lumetra::webshop
