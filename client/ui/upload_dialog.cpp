#include "ui/upload_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace lumetra::webshop {

UploadDialog::UploadDialog(KeyValueStore& settings, AccountBook& accounts, QString logPath, QWidget* parent)
    : QDialog(parent), settings_(settings), accounts_(accounts), logPath_(std::move(logPath)) {
    setWindowTitle(QStringLiteral("Upload shape to Webshop"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Edit1"));
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("ComboBox1"));
    account_->setEditable(true);
    account_->setMinimumContentsLength(30);
    upload_ = new QPushButton(QStringLiteral("Upload to Webshop"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Account"), account_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(upload_, 0, Qt::AlignRight);
    connect(upload_, &QPushButton::clicked, this, &UploadDialog::UploadClicked);
    showMessage = [this](const QString& caption, const QString& text, bool error) {
        if (error)
            QMessageBox::critical(this, caption, text);
        else
            QMessageBox::information(this, caption, text);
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
    for (const Account& account : accounts_.List())
        account_->addItem(QString::fromStdString(UploadAccountEntry(account)));
    account_->setEditText(QString::fromStdString(settings_.Get("MAIN", "LastUsedAccount")));
    upload_->setEnabled(true);
}

void UploadDialog::UploadClicked() {
    std::optional<ShapeUpload> upload =
        ShapeUpload::Prepare(settings_, accounts_, account_->currentText().toStdString(), name_->text().toStdString(),
                             shape_, logPath_.toStdString());
    if (!upload) return;
    upload_->setEnabled(false);
    auto outcome = std::make_shared<UploadOutcome>();
    const ServiceConfig config = ServiceConfig::Read(settings_);
    job_.Start([upload = *upload, config, outcome] { *outcome = upload.Send(config); },
               [this, outcome] { Finish(*outcome); });
}

void UploadDialog::Finish(const UploadOutcome& outcome) {
    upload_->setEnabled(true);
    const auto [caption, text] = ShapeUpload::Message(outcome);
    showMessage(QString::fromStdString(caption), QString::fromStdString(text),
                outcome.kind != UploadOutcome::Kind::Uploaded);
    emit uploadFinished(static_cast<int>(outcome.kind),
                        QString::fromStdString(outcome.kind == UploadOutcome::Kind::Failed ? outcome.error : outcome.answer));
    if (outcome.kind == UploadOutcome::Kind::Uploaded) accept();
}

}  // namespace lumetra::webshop
