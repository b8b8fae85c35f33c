#pragma once
#include <QCoreApplication>
#include <QString>

#include <string>

namespace lumetra::cli {

// The translation context of the commands' own messages.
struct CommandText {
    Q_DECLARE_TR_FUNCTIONS(lumetra::Commands)
};

// The commands' messages in the user's language: language ("de", the
// setting Language) when not empty, else the system's locale. Numbers that
// scripts read keep the decimal point in every language.
void InstallCommandLanguage(QCoreApplication& app, const std::string& language);

inline std::string Text(const QString& text) { return text.toStdString(); }

}  // namespace lumetra::cli
