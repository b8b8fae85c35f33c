#include "ui/update_check_controller.h"

#include "shape/file_tools.h"
#include "webshop/soap_services.h"

#include <QMessageBox>
#include <QProcess>
#include <QFileInfo>

#include <unistd.h>

#include <memory>

namespace lumetra::webshop {

UpdateCheckController::UpdateCheckController(KeyValueStore& settings, QString programDir, QString logPath, QObject* parent)
    : QObject(parent),
      settings_(settings),
      programDir_(std::move(programDir)),
      logPath_(std::move(logPath)),
      running_(*ParseReleaseDate(kReleaseDate)) {
    timer_.setObjectName(QStringLiteral("SWUpdateCheck"));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &UpdateCheckController::RunCheck);
    askUpdate = [] {
        return QMessageBox::question(nullptr, tr("Software update"),
                                     tr("There is a new software release available, do you want to "
                                        "update now ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    showError = [](const QString& caption, const QString& text) { QMessageBox::critical(nullptr, caption, text); };
    startProgram = [](const QString& program, const QStringList& arguments, const QString& directory) {
        return QProcess::startDetached(program, arguments, directory);
    };
}

UpdateCheckController::~UpdateCheckController() {
    // The job's destructor waits for the worker: make it end now.
    cancel_->store(true);
}

void UpdateCheckController::Activate() {
    if (settings_.GetInt("MAIN", "NOUPDATECHECK", 0) == 1) return;
    const int today = TodayDayNumber();
    if (settings_.GetInt("MAIN", "LastUpdateCheck", 0) != today && quietDay_ != today) timer_.start();
}

bool UpdateCheckController::Ask() {
    quietDay_ = TodayDayNumber();
    return askUpdate();
}

void UpdateCheckController::ShowError(const QString& caption, const QString& text) {
    quietDay_ = TodayDayNumber();
    showError(caption, text);
}

void UpdateCheckController::Log(const QString& text) {
    AppendLogLine(logPath_.toStdString(), "Software update check : " + text.toStdString());
}

void UpdateCheckController::RunCheck() {
    timer_.stop();
    if (job_.running()) return;
    UpdateSettings s = UpdateSettings::Read(settings_);
    s.cancel = cancel_;
    const ServiceConfig services = ServiceConfig::Read(settings_);
    struct Result {
        UpdateOffer offer;
        FtpAccess access;
    };
    auto result = std::make_shared<Result>();
    job_.Start(
        [s, services, running = running_, result] { result->offer = CheckForUpdate(s, services, running, &result->access); },
        [this, result, s] { OfferArrived(result->offer, result->access, s); });
}

void UpdateCheckController::OfferArrived(const UpdateOffer& offer, const FtpAccess& access, const UpdateSettings& s) {
    const QString summary = QString::fromStdString(DescribeOffer(offer));
    Log(summary);
    if (offer.status == UpdateOffer::Status::NoUpdate) settings_.Set("MAIN", "LastUpdateCheck", std::to_string(TodayDayNumber()));
    // A missing server, directory or file passes silently; a broken update
    // file is worth telling.
    if (offer.badDate) ShowError(tr("Software update"), summary);
    if (offer.status != UpdateOffer::Status::Newer || !Ask()) {
        emit checkFinished(summary);
        return;
    }
    auto download = std::make_shared<UpdaterDownload>();
    job_.Start(
        [s, access, download] {
            std::string why;
            const std::string dir = MakePrivateDirectory(&why);
            if (dir.empty()) {
                download->error = why;
                return;
            }
            *download = DownloadUpdater(s, access, dir);
            if (!download->verified) ::rmdir(dir.c_str());
        },
        [this, download, offered = offer.offered] { DownloadArrived(*download, offered); });
}

void UpdateCheckController::DownloadArrived(const UpdaterDownload& download, const CivilDate& offered) {
    const QString date = QString::fromStdString(FormatReleaseDate(offered));
    if (!download.verified) {
        const QString summary = tr("update %1 refused: signature check failed").arg(date);
        Log(summary + " (" + QString::fromStdString(download.error) + ")");
        ShowError(tr("Software update"), summary + "\n" + QString::fromStdString(download.error));
        emit checkFinished(summary);
        return;
    }
    QStringList arguments;
    for (const std::string& a : UpdaterArguments(programDir_.toStdString())) arguments << QString::fromStdString(a);
    const QString program = QString::fromStdString(download.path);
    if (!startProgram(program, arguments, QFileInfo(program).absolutePath())) {
        const QString summary = tr("update %1: the updater could not be started").arg(date);
        Log(summary);
        ShowError(tr("Software update"), summary);
        emit checkFinished(summary);
        return;
    }
    const QString summary = QStringLiteral("update %1 available, signature verified; updater started").arg(date);
    Log(summary);
    emit checkFinished(summary);
    emit quitRequested();
}

}  // namespace lumetra::webshop
