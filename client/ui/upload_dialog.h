#pragma once
#include "webshop/accounts.h"
#include "webshop/background_job.h"
#include "webshop/key_value_store.h"
#include "webshop/upload.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QLineEdit;
class QPushButton;

namespace lumetra::webshop {

// "Upload shape to Webshop": a name and an account, and the button that
// sends the current shape. The network part runs on a worker thread; the
// window stays responsive and the button is disabled meanwhile.
class UploadDialog : public QDialog {
    Q_OBJECT
public:
    UploadDialog(KeyValueStore& settings, AccountBook& accounts, QString logPath, QWidget* parent = nullptr);

    // BTUploadToShopClick: nothing when the shape has no web OMA text,
    // otherwise takes the shape and shows the dialog modally.
    void OpenFor(const UploadShape& shape);
    void SetShape(const UploadShape& shape) { shape_ = shape; }
    // FormShow: the accounts, the last used account, an empty name.
    void Refill();

    // Shows a message box; replaceable so that tests can read it.
    // details: the webshop's or the network's own words, behind "Details".
    std::function<void(const QString& caption, const QString& text, const QString& details, bool error)> showMessage;
    // Runs the dialog modally; replaceable for tests.
    std::function<int(UploadDialog&)> execDialog;
    // Asks for the password of an account that has none stored (it is used
    // once and not stored); nullopt when the user cancels. Replaceable for tests.
    std::function<std::optional<QString>(const QString& account)> askPassword;

    QLineEdit* nameEdit() const { return name_; }
    QComboBox* accountBox() const { return account_; }
    QPushButton* uploadButton() const { return upload_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progress() const { return progress_; }
    // What is missing before an upload can start; empty when nothing is.
    QString hint() const;
    // The chosen account as the settings store it: "eMail (CompanyId) |0001", or the typed text.
    QString accountEntry() const;
    bool sending() const { return job_.running(); }
    // Closing the dialog also ends a running upload.
    void reject() override;

signals:
    // After every upload attempt that reached Send.
    void uploadFinished(int kind, const QString& answer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UploadClicked();
    void Finish(const UploadOutcome& outcome);
    void CancelClicked();
    void ShowSending(bool sending);
    void setHint(const QString& text);

    KeyValueStore& settings_;
    AccountBook& accounts_;
    QString logPath_;
    UploadShape shape_;
    QLineEdit* name_;
    QComboBox* account_;
    QPushButton* upload_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* hint_;
    bool cancelled_ = false;
    BackgroundJob job_;
};

}  // namespace lumetra::webshop
