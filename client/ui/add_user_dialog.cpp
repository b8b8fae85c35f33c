#include "ui/add_user_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra::webshop {

AddUserDialog::AddUserDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Add User"));
    supplier_ = new QComboBox(this);
    supplier_->setObjectName(QStringLiteral("CBSupplier"));
    supplier_->addItems(
        {QStringLiteral("Selvano"), QStringLiteral("Drummel Optische Fabrik GmbH"), QStringLiteral("Brelo Optische Werke")});
    supplier_->setCurrentIndex(2);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("EDEmail"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EDPassword"));
    password_->setEchoMode(QLineEdit::Password);
    add_ = new QPushButton(tr("Add"), this);
    add_->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Webshop"), supplier_);
    form->addRow(tr("eMail Address:"), email_);
    form->addRow(tr("Password:"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(add_, 0, Qt::AlignRight);
    connect(add_, &QPushButton::clicked, this, &AddUserDialog::AddClicked);
}

void AddUserDialog::Prepare(Mode mode, int userNr, AccountBook& accounts) {
    mode_ = mode;
    userNr_ = userNr;
    result_ = {};
    supplier_->setCurrentIndex(-1);
    email_->clear();
    password_->clear();
    if (mode != EditMode) return;
    const Account account = accounts.Load(userNr);
    const QString code = QString::fromStdString(account.companyId);
    supplier_->setCurrentIndex(code == QLatin1String("SLVN")  ? 0
                               : code == QLatin1String("DRM") ? 1
                               : code == QLatin1String("BOW") ? 2
                                                              : -1);
    email_->setText(QString::fromStdString(account.eMail));
    password_->setText(QString::fromStdString(account.password));
}

void AddUserDialog::AddClicked() {
    // The client serves the maker's own webshop: every account is stored as
    // "BOW", whichever webshop the box shows.
    result_ = {userNr_, "BOW", email_->text().toStdString(), password_->text().toStdString()};
    accept();
}

}  // namespace lumetra::webshop
