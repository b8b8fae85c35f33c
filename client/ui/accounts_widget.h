#pragma once
#include "webshop/accounts.h"

#include <QGroupBox>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumetra::webshop {

class AddUserDialog;

// The group "Webshop user credentials" of the Config page: the accounts list
// with Add, Delete and Edit (a double click edits too). Edit, double click
// and Delete without a selected entry do nothing.
class AccountsWidget : public QGroupBox {
    Q_OBJECT
public:
    // notice: shown under the list (for instance that no secret store is
    // there); empty for none.
    AccountsWidget(AccountBook& accounts, QWidget* parent = nullptr);

    // RefreshUserList: one entry "eMail (CompanyId)" per account section.
    void RefreshUserList();
    void SetNotice(const QString& text);

    // Runs the dialog; replaceable so that tests can answer it.
    std::function<int(AddUserDialog&)> execDialog;

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* noticeLabel() const { return notice_; }
    AddUserDialog* dialog() const { return dialog_; }

private:
    void AddClicked();
    void EditClicked();
    void DeleteClicked();
    void ShowError();
    int SelectedSection() const;

    AccountBook& accounts_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* edit_;
    QLabel* notice_;
    AddUserDialog* dialog_;
    QString baseNotice_;
};

}  // namespace lumetra::webshop
