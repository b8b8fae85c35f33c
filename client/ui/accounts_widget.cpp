/*
 * A group box that lists the webshop accounts of an AccountBook and lets the user add, edit and
 * delete them through one shared AddUserDialog. Each button acts on the book, shows the book's
 * last error below the list and rebuilds the list from the book, which is the only source of its
 * rows. Each list item stores its account's section number, which Edit and Delete pass to the
 * book.
 */
#include "ui/accounts_widget.h"

#include "core/translated_reason.h"
#include "ui/add_user_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra::webshop {

AccountsWidget::AccountsWidget(AccountBook& accounts, QWidget* parent)
    : QGroupBox(tr("Webshop user credentials"), parent), accounts_(accounts) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    add_ = new QPushButton(tr("Add"), this);
    delete_ = new QPushButton(tr("Delete"), this);
    edit_ = new QPushButton(tr("Edit"), this);
    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    notice_->hide();
    dialog_ = new AddUserDialog(this);
    // execDialog is the replaceable hook that runs the dialog; by default it is the modal exec.
    execDialog = [](AddUserDialog& d) { return d.exec(); };

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addWidget(edit_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    layout->addWidget(notice_);

    connect(add_, &QPushButton::clicked, this, &AccountsWidget::AddClicked);
    connect(edit_, &QPushButton::clicked, this, &AccountsWidget::EditClicked);
    connect(delete_, &QPushButton::clicked, this, &AccountsWidget::DeleteClicked);
    connect(list_, &QListWidget::itemDoubleClicked, this, &AccountsWidget::EditClicked);
    RefreshUserList();
}

void AccountsWidget::RefreshUserList() {
    list_->clear();
    for (const Account& account : accounts_.List()) {
        // The item is owned by list_, and the next refresh's clear() deletes it.
        auto* item = new QListWidgetItem(QString::fromStdString(AccountBook::ListEntry(account)), list_);
        item->setData(Qt::UserRole, account.section);
    }
}

void AccountsWidget::SetNotice(const QString& text) {
    // The base notice is kept so that ShowError can show it with the book's error added on the
    // line below.
    baseNotice_ = text;
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

void AccountsWidget::ShowError() {
    const QString error = TranslatedReason(accounts_.lastError());
    const QString text = error.isEmpty() ? baseNotice_ : (baseNotice_.isEmpty() ? error : baseNotice_ + "\n" + error);
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

int AccountsWidget::SelectedSection() const {
    // Add and Delete keep the sections consecutive, so entry k is section
    // k + 1; a file edited by hand may have gaps, hence the stored number.
    const QListWidgetItem* item = list_->currentItem();
    // 0 means no selection, as sections start at 1; an item that is current but not selected
    // counts as none.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

void AccountsWidget::AddClicked() {
    dialog_->Prepare(AddUserDialog::AddMode, 0, accounts_);
    if (execDialog(*dialog_) == QDialog::Accepted) {
        accounts_.Add(dialog_->account());
        // When the book reports no error, ShowError also removes an earlier error from the notice.
        ShowError();
    }
    // The list is rebuilt even when the dialog is cancelled.
    RefreshUserList();
}

void AccountsWidget::EditClicked() {
    const int userNr = SelectedSection();
    if (userNr == 0) return;
    dialog_->Prepare(AddUserDialog::EditMode, userNr, accounts_);
    if (execDialog(*dialog_) == QDialog::Accepted) {
        accounts_.Edit(userNr, dialog_->account());
        ShowError();
    }
    RefreshUserList();
}

void AccountsWidget::DeleteClicked() {
    const int section = SelectedSection();
    if (section == 0) return;
    accounts_.Remove(section);
    ShowError();
    RefreshUserList();
}

}  // namespace lumetra::webshop
