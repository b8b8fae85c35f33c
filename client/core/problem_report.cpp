#include "core/problem_report.h"

#include "breloondex.h"
#include "core/client_paths.h"
#include "core/kept_sessions.h"
#include "core/release.h"
#include "core/report_files.h"
#include "core/settings_file.h"
#include "core/tracer_models.h"
#include "shape/local_time.h"
#include "shape/utf8_path.h"

#include <QString>
#include <QSysInfo>
#include <QtGlobal>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace lumetra {

namespace fs = std::filesystem;

namespace {

// A log may have grown large: its last part tells what happened lately.
constexpr std::uintmax_t kLogTail = 2u * 1024 * 1024;

std::string ReadTail(const fs::path& path, std::uintmax_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > limit) in.seekg(static_cast<std::streamoff>(size - limit));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keys whose values are secrets or say who an account is; sections of the
// webshop accounts ("USER0001") are accounts as a whole.
bool SecretKey(const std::string& section, const std::string& key) {
    static const std::array<const char*, 14> kParts = {"pass",    "pwd",  "secret", "token", "key",     "auth",     "cred",
                                                       "account", "user", "login",  "mail",  "company", "customer", "proxy"};
    const std::string k = Lower(key);
    if (Lower(section).starts_with("user")) return true;
    return std::any_of(kParts.begin(), kParts.end(), [&](const char* part) { return k.find(part) != std::string::npos; });
}

// Files of `dir` whose names start with `prefix` (the rotated ones too), in name order.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && Utf8FromPath(it->path().filename()).starts_with(prefix)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ModelRow(SettingsFile& settings, const TracerModels& models) {
    const int type = settings.readInteger("MAIN", "TracerModell", 0);
    std::ostringstream row;
    row << "TracerModell=" << type << " (" << models.nameForNumber(type).value_or("not in the model table") << ")\n";
    for (int i = 0; const OndexTracerType* t = ondex_tracer_type(i); ++i) {
        if (t->number != type) continue;
        row << "number " << t->number << "; name " << t->name << "; protocol " << t->protocol << "; driver " << t->driver
            << "; links " << t->links << "; rate " << t->rate << "; char length " << t->char_length << "; parity " << t->parity
            << "; stop length " << t->stop_length << "; flow control " << t->flow_ctrl << "; options " << t->options
            << "; tested " << t->tested << "; offered " << t->offered << "\n";
    }
    return row.str();
}

std::string Readme(const std::vector<ReportItem>& items) {
    std::string text =
        "Lumetra problem report\n\n"
        "Made by the optician's client for the supplier's support. It holds what the\n"
        "client and the tracer driver recorded lately, and nothing of the shop's\n"
        "passwords or webshop accounts: those fields of the settings are removed,\n"
        "the secret store and the environment are not read.\n\n"
        "A recorded session replays with `ondex replay FILE.session` (see the\n"
        "driver's docs/sessions.md).\n\nContents:\n";
    for (const ReportItem& item : items) text += "  " + item.name + "  -  " + item.what + "\n";
    return text;
}

}  // namespace

std::string RedactedSettings(const std::string& iniText) {
    std::istringstream in(iniText);
    std::string out, line, section;
    while (std::getline(in, line)) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        std::string trimmed = line;
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        if (trimmed.starts_with('[')) {
            section = trimmed.substr(1, trimmed.find(']') == std::string::npos ? std::string::npos : trimmed.find(']') - 1);
        } else if (const auto eq = line.find('='); eq != std::string::npos && !trimmed.starts_with(';')) {
            std::string key = line.substr(0, eq);
            key.erase(0, key.find_first_not_of(" \t"));
            key.erase(key.find_last_not_of(" \t") + 1);
            if (SecretKey(section, key)) line = line.substr(0, eq + 1) + "(removed)";
        }
        out += line + (cr ? "\r\n" : "\n");
    }
    return out;
}

std::vector<ReportItem> CollectProblemReport(const ClientPaths& paths, SettingsFile& settings, const TracerModels& models) {
    std::vector<ReportItem> items;
    for (const std::string& file : KeptSessions(paths.sessionsDir()).files()) {
        items.push_back({"sessions/" + Utf8FromPath(PathFromUtf8(file).filename()),
                         QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the recorded session of a finished trace"),
                         ReadTail(PathFromUtf8(file), KeptSessions::kMaxBytes)});
    }
    for (const fs::path& log :
         FilesStartingWith(PathFromUtf8(paths.stateDir), Utf8FromPath(PathFromUtf8(paths.logFile()).filename()))) {
        items.push_back({"logs/client/" + Utf8FromPath(log.filename()),
                         QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the client's log"), ReadTail(log, kLogTail)});
    }
    if (const fs::path driver = DriverStateFolder(); !driver.empty()) {
        for (const fs::path& dir : {driver, driver / "drive_c"}) {
            const std::string below = dir == driver ? "" : "drive_c/";
            for (const fs::path& log : FilesStartingWith(dir, "")) {
                // A folder shared with the client (BRELOONDEX_HOME set to it) holds the client's
                // files too: they are in the report already, the settings only without secrets.
                std::error_code ec;
                if (Utf8FromPath(log.filename()).starts_with("Lumetra") || fs::equivalent(log, PathFromUtf8(settings.path()), ec))
                    continue;
                items.push_back({"logs/driver/" + below + Utf8FromPath(log.filename()),
                                 QT_TRANSLATE_NOOP("lumetra::ProblemReport", "a file the tracer driver wrote"),
                                 ReadTail(log, kLogTail)});
            }
        }
    }
    items.push_back({"settings/Lumetra.ini",
                     QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the settings, every password, key and account field removed"),
                     RedactedSettings(ReadTail(PathFromUtf8(settings.path()), kLogTail))});
    const std::string versions = std::string("lumetra ") + BRELOONDEX_VERSION_STRING + " (release " + kReleaseDate + ")\nondex " +
                                 BRELOONDEX_VERSION_STRING + " (library " + ondex_version() + ")\n";
    items.push_back(
        {"versions.txt",
         QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the versions of lumetra and of the driver (as their --version prints)"),
         versions});
    items.push_back({"tracer-model.txt",
                     QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the tracer model in use and its row of the model table"),
                     ModelRow(settings, models)});
    const std::string system = "OS: " + QSysInfo::prettyProductName().toStdString() + " (" +
                               QSysInfo::kernelType().toStdString() + " " + QSysInfo::kernelVersion().toStdString() + ", " +
                               QSysInfo::currentCpuArchitecture().toStdString() + ")\nQt: " + qVersion() + "\n";
    items.push_back(
        {"system.txt", QT_TRANSLATE_NOOP("lumetra::ProblemReport", "the operating system and the Qt version"), system});
    items.insert(items.begin(), {"README.txt", QT_TRANSLATE_NOOP("lumetra::ProblemReport", "this list"), Readme(items)});
    return items;
}

bool WriteProblemReport(const std::string& path, const std::vector<ReportItem>& items, std::string& error) {
    const std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    bool ok = a && entry && archive_write_set_format_zip(a.get()) == ARCHIVE_OK && OpenArchiveFile(a.get(), path);
    std::error_code ec;
    if (ok) fs::permissions(PathFromUtf8(path), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    const std::time_t now = std::time(nullptr);
    for (const ReportItem& item : items) {
        if (!ok) break;
        archive_entry_clear(entry.get());
        archive_entry_set_pathname(entry.get(), ("lumetra-report/" + item.name).c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0600);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
        archive_entry_set_mtime(entry.get(), now, 0);
        ok = archive_write_header(a.get(), entry.get()) == ARCHIVE_OK &&
             (item.content.empty() || archive_write_data(a.get(), item.content.data(), item.content.size()) ==
                                          static_cast<la_ssize_t>(item.content.size()));
    }
    if (!ok && a) error = archive_error_string(a.get()) ? archive_error_string(a.get()) : "the archive could not be written";
    ok = a && archive_write_close(a.get()) == ARCHIVE_OK && ok;
    if (!ok) {
        if (error.empty()) error = "the archive could not be written";
        fs::remove(PathFromUtf8(path), ec);
    }
    return ok;
}

std::string DefaultReportName() { return FormatLocalTime(std::chrono::system_clock::now(), "lumetra-report-%Y%m%d-%H%M%S.zip"); }

}  // namespace lumetra
