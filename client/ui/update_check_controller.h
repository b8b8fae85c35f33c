#pragma once
#include "webshop/background_job.h"
#include "webshop/key_value_store.h"
#include "webshop/release_date.h"
#include "webshop/update_check.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace lumetra::webshop {

// The daily update check of the main window, its only scheduler.
// Activate() (from the window's activation) arms the one-second timer
// SWUpdateCheck unless "NOUPDATECHECK" is 1, today was already checked, or
// the check already asked or showed an error today. The FTP work runs on a
// worker thread; destroying the controller cancels it.
class UpdateCheckController : public QObject {
    Q_OBJECT
public:
    UpdateCheckController(KeyValueStore& settings, QString programDir, QString logPath, QObject* parent = nullptr);
    ~UpdateCheckController() override;

    void Activate();
    // SWUpdateCheckTimer: one check now.
    void RunCheck();
    QTimer& timer() { return timer_; }
    void SetRunningRelease(const CivilDate& date) { running_ = date; }

    // "There is a new software release available, do you want to update now ?"
    // True for Yes. Replaceable so that tests can answer.
    std::function<bool()> askUpdate;
    // Shows an error message box; replaceable for tests.
    std::function<void(const QString& caption, const QString& text)> showError;
    // Starts the verified updater; replaceable for tests. True when started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& directory)> startProgram;

signals:
    // After every check, with the line that was logged.
    void checkFinished(const QString& summary);
    // The updater runs: the application should end now.
    void quitRequested();

private:
    void OfferArrived(const UpdateOffer& offer, const FtpAccess& access, const UpdateSettings& s);
    void DownloadArrived(const UpdaterDownload& download, const CivilDate& offered);
    void Log(const QString& text);
    // Closing a question or error box activates the window again, which would
    // arm the next check at once: after one of them the controller asks no
    // more that day (the next start of the program does).
    bool Ask();
    void ShowError(const QString& caption, const QString& text);

    KeyValueStore& settings_;
    QString programDir_;
    QString logPath_;
    CivilDate running_;
    int quietDay_ = -1;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QTimer timer_;
    BackgroundJob job_;
};

}  // namespace lumetra::webshop
