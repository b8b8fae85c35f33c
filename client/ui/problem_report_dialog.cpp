#include "ui/problem_report_dialog.h"

#include "core/client_state.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra {

ProblemReportDialog::ProblemReportDialog(ClientState& state, QWidget* parent)
    : QDialog(parent), items_(CollectProblemReport(state.paths, state.settings, state.models)) {
    setWindowTitle(tr("Save problem report"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(tr("The report for your supplier's support will hold these files. Passwords and webshop "
                      "accounts are left out."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    list_ = new QPlainTextEdit;
    list_->setReadOnly(true);
    list_->setPlainText(preview());
    layout->addWidget(list_);
    status_ = new QLabel;
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    save_ = buttons->addButton(tr("Save..."), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(save_, &QPushButton::clicked, this, &ProblemReportDialog::chooseAndSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 420);
}

QString ProblemReportDialog::preview() const {
    QString text;
    for (const ReportItem& item : items_) {
        // The archive's README stays English for the support; the list is the user's.
        text += tr("%1  (%2 bytes)  %3")
                    .arg(QString::fromStdString(item.name))
                    .arg(item.content.size())
                    .arg(QCoreApplication::translate("lumetra::ProblemReport", item.what.c_str())) +
                QLatin1Char('\n');
    }
    return text;
}

bool ProblemReportDialog::saveTo(const QString& path) {
    std::string error;
    if (!WriteProblemReport(path.toStdString(), items_, error)) {
        status_->setText(tr("The report could not be written to %1: %2").arg(path, QString::fromStdString(error)));
        return false;
    }
    status_->setText(tr("Saved to %1. Send this file to your supplier.").arg(path));
    return true;
}

void ProblemReportDialog::chooseAndSave() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save problem report"),
                                                      QDir::home().filePath(QString::fromStdString(DefaultReportName())),
                                                      tr("Zip archive (*.zip)"));
    if (!path.isEmpty()) saveTo(path);
}

}  // namespace lumetra
