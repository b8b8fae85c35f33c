#pragma once
#include "webshop/background_job.h"
#include "webshop/key_value_store.h"
#include "webshop/release_date.h"
#include "webshop/update_check.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace lumetra::webshop {

// The daily update check of the main window. Activate() (from the window's
// activation) arms the one-second timer SWUpdateCheck unless "NOUPDATECHECK"
// is 1 or today was already checked. The FTP work runs on a worker thread.
class UpdateCheckController : public QObject {
    Q_OBJECT
public:
    UpdateCheckController(KeyValueStore& settings, QString programDir, QString logPath, QObject* parent = nullptr);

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

    KeyValueStore& settings_;
    QString programDir_;
    QString logPath_;
    CivilDate running_;
    QTimer timer_;
    BackgroundJob job_;
};

}  // namespace lumetra::webshop
