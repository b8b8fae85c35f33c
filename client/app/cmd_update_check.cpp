// lumetra update-check: the software update check, once, now.
#include "app/command_options.h"
#include "shape/utf8_path.h"
#include "app/webshop_session.h"
#include "shape/file_tools.h"
#include "webshop/update_check.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace lumetra::app {

int RunUpdateCheck(const UpdateCheckOptions& o) {
    using webshop::UpdateOffer;
    const std::string settingsPath = SettingsPathFor(o.settingsPath);
    SettingsSession session(settingsPath);
    webshop::SettingsFileStore& settings = session.settings();
    const std::string log = LogPathFor(o.settingsPath);
    const webshop::UpdateSettings s = webshop::UpdateSettings::Read(settings);
    const webshop::CivilDate running = *webshop::ParseReleaseDate(kReleaseDate);
    // "NOUPDATECHECK" and the day of the last check only schedule the
    // window's check; asked explicitly, the check runs.
    webshop::FtpAccess access;
    const UpdateOffer offer = webshop::CheckForUpdate(s, webshop::ServiceConfig::Read(settings), running, &access);
    const std::string summary = webshop::DescribeOffer(offer);
    AppendLogLine(log, "Software update check : " + summary);
    if (offer.status == UpdateOffer::Status::Failed) {
        std::cerr << summary << "\n";
        return 1;
    }
    if (offer.status == UpdateOffer::Status::NoUpdate) {
        settings.Set("MAIN", "LastUpdateCheck", std::to_string(webshop::TodayDayNumber()));
        std::cout << summary << "\n";
        if (!settings.lastError().empty()) {
            std::cerr << settings.lastError() << "\n";
            return 1;
        }
        return 0;
    }
    const std::string date = webshop::FormatReleaseDate(offer.offered);
    std::string why;
    const std::string dir = webshop::MakePrivateDirectory(&why);
    webshop::UpdaterDownload download;
    if (dir.empty())
        download.error = why;
    else
        download = webshop::DownloadUpdater(s, access, dir);
    if (!download.verified) {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(PathFromUtf8(dir), ec);
        std::cout << "update " << date << " refused: signature check failed\n";
        std::cerr << download.error << "\n";
        AppendLogLine(log, "Software update check : update " + date + " refused: " + download.error);
        return 1;
    }
    std::cout << "update " << date << " available, signature verified" << std::endl;
    if (!o.yes) {
        std::error_code ec;
        std::filesystem::remove_all(PathFromUtf8(dir), ec);
        return 0;
    }
    if (!webshop::StartUpdater(download.path, ProgramDirectory(), &why)) {
        std::cerr << why << "\n";
        return 1;
    }
    AppendLogLine(log, "Software update check : updater started for " + date);
    return 0;
}

}  // namespace lumetra::app
