#include "ui/upload_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace lumetra::webshop {

UploadDialog::UploadDialog(KeyValueStore& settings, AccountBook& accounts, QString logPath, QWidget* parent)
    : QDialog(parent), settings_(settings), accounts_(accounts), logPath_(std::move(logPath)) {
    setWindowTitle(tr("Upload shape to Webshop"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Edit1"));
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("ComboBox1"));
    account_->setEditable(true);
    account_->setMinimumContentsLength(30);
    upload_ = new QPushButton(tr("Upload to Webshop"), this);
    cancel_ = new QPushButton(tr("Cancel"), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);  // busy: the service gives no progress
    progress_->setTextVisible(false);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Name"), name_);
    form->addRow(tr("Account"), account_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(cancel_);
    buttons->addWidget(upload_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint_);
    layout->addLayout(buttons);
    ShowSending(false);
    connect(upload_, &QPushButton::clicked, this, &UploadDialog::UploadClicked);
    connect(cancel_, &QPushButton::clicked, this, &UploadDialog::CancelClicked);
    askPassword = [this](const QString& account) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            this, tr("Password"),
            tr("No password is stored for %1 (there is no secret store). Enter it for this upload; it will not be "
               "stored.")
                .arg(account),
            QLineEdit::Password, QString(), &ok);
        if (!ok || password.isEmpty()) return std::nullopt;
        return password;
    };
    showMessage = [this](const QString& caption, const QString& text, const QString& details, bool error) {
        QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok, this);
        box.setDetailedText(details);
        box.exec();
    };
    execDialog = [](UploadDialog& d) { return d.exec(); };
}

void UploadDialog::OpenFor(const UploadShape& shape) {
    if (shape.webOmaHex.empty()) return;
    shape_ = shape;
    execDialog(*this);
}

void UploadDialog::showEvent(QShowEvent* event) {
    Refill();
    QDialog::showEvent(event);
}

void UploadDialog::Refill() {
    account_->clear();
    account_->clearEditText();
    name_->clear();
    // A hint from the last showing may no longer hold (an account added since).
    setHint({});
    // The list shows "eMail (CompanyId)"; the settings keep the entry with its section number.
    for (const Account& account : accounts_.List()) {
        account_->addItem(QString::fromStdString(account.eMail + " (" + account.companyId + ")"),
                          QString::fromStdString(UploadAccountEntry(account)));
    }
    const QString last = QString::fromStdString(settings_.Get("MAIN", "LastUsedAccount"));
    if (const int index = account_->findData(last); index >= 0) {
        account_->setCurrentIndex(index);
    } else if (last.isEmpty() && account_->count() == 1) {
        account_->setCurrentIndex(0);
    } else {
        account_->setEditText(last);
    }
    upload_->setEnabled(true);
}

QString UploadDialog::hint() const { return hint_->text(); }

void UploadDialog::setHint(const QString& text) {
    hint_->setText(text);
    hint_->setVisible(!text.isEmpty());
    // A window does not grow for a label that wraps onto more lines; without
    // this a longer hint (German ones are) is cut off at the bottom.
    layout()->activate();
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    if (height() < needed) resize(width(), needed);
}

QString UploadDialog::accountEntry() const {
    const int index = account_->findText(account_->currentText());
    return index >= 0 ? account_->itemData(index).toString() : account_->currentText();
}

void UploadDialog::ShowSending(bool sending) {
    upload_->setEnabled(!sending);
    cancel_->setEnabled(sending);
    progress_->setVisible(sending);
    if (sending) setHint(tr("Sending the shape to the webshop ..."));
}

void UploadDialog::UploadClicked() {
    if (job_.running()) return;
    if (account_->currentText().isEmpty() || name_->text().isEmpty()) {
        // Say what is missing instead of doing nothing.
        QStringList missing;
        if (name_->text().isEmpty()) missing << tr("Enter a name for the shape.");
        if (account_->currentText().isEmpty()) {
            missing << (account_->count() == 0 ? tr("Add a webshop account on the Config page first.")
                                               : tr("Choose an account."));
        }
        setHint(missing.join(QLatin1Char(' ')));
        return;
    }
    std::optional<ShapeUpload> upload = ShapeUpload::Prepare(settings_, accounts_, accountEntry().toStdString(),
                                                             name_->text().toStdString(), shape_, logPath_.toStdString());
    if (!upload) return;
    if (upload->needsPassword()) {
        const std::optional<QString> password = askPassword(account_->currentText());
        if (!password) {
            setHint(tr("Not sent: the account has no password."));
            return;
        }
        upload->setPassword(password->toStdString());
    }
    cancelled_ = false;
    ShowSending(true);
    auto outcome = std::make_shared<UploadOutcome>();
    const ServiceConfig config = ServiceConfig::Read(settings_);
    job_.Start([upload = *upload, config, outcome] { *outcome = upload.Send(config); }, [this, outcome] { Finish(*outcome); });
}

void UploadDialog::CancelClicked() {
    if (!job_.running()) return;
    cancelled_ = true;
    cancel_->setEnabled(false);
    job_.Cancel();
}

void UploadDialog::reject() {
    // Closing the dialog while sending ends the request first.
    if (job_.running()) CancelClicked();
    QDialog::reject();
}

void UploadDialog::Finish(const UploadOutcome& outcome) {
    ShowSending(false);
    setHint({});
    if (cancelled_ && outcome.kind == UploadOutcome::Kind::Failed) {
        setHint(tr("The upload was cancelled."));
        emit uploadFinished(static_cast<int>(outcome.kind), QString::fromStdString(outcome.error));
        return;
    }
    const QString account = account_->currentText();
    switch (ClassifyUpload(outcome)) {
        case UploadProblem::None:
            showMessage(tr("Upload"),
                        tr("Shape has been successfully uploaded.") + QStringLiteral("\n") +
                            tr("The webshop answered: %1").arg(QString::fromStdString(outcome.answer)),
                        QString(), false);
            break;
        case UploadProblem::AccessDenied:
            showMessage(tr("Upload failed"),
                        tr("The webshop refused the account %1. Check its password on the Config page.").arg(account),
                        QString::fromStdString(outcome.answer), true);
            break;
        case UploadProblem::Refused:
            showMessage(tr("Upload failed"),
                        tr("The webshop did not take the shape. The details show its answer; try again later or ask the "
                           "webshop."),
                        QString::fromStdString(outcome.answer), true);
            break;
        case UploadProblem::Unreachable:
            showMessage(tr("Upload failed"),
                        tr("The webshop could not be reached. Check the network connection, and the webshop address "
                           "in the settings."),
                        QString::fromStdString(outcome.error), true);
            break;
    }
    emit uploadFinished(static_cast<int>(outcome.kind),
                        QString::fromStdString(outcome.kind == UploadOutcome::Kind::Failed ? outcome.error : outcome.answer));
    if (outcome.kind == UploadOutcome::Kind::Uploaded) accept();
}

}  // namespace lumetra::webshop
