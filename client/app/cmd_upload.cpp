// lumetra upload: sends a shape to the webshop under one account.
#include "app/command_text.h"
#include "app/command_options.h"
#include "app/webshop_session.h"
#include "core/translated_reason.h"
#include "sources/oma_file.h"
#include "sources/source_file.h"
#include "webshop/upload.h"

#include <iostream>
#include <memory>
#include <optional>
#include <utility>

namespace lumetra::app {
namespace {

using cli::CommandText;
using cli::Text;

}  // namespace

int RunUpload(const UploadOptions& o) {
    const std::string settingsPath = SettingsPathFor(o.settingsPath);
    WebshopSession session(settingsPath);
    ImportedShape shape;
    if (o.file.empty() || o.file == "-") {
        std::string text(kMaxOmaFileBytes + 1, '\0');
        std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(std::cin.gcount()));
        if (text.size() > kMaxOmaFileBytes) {
            std::cerr << "lumetra upload: "
                      << Text(CommandText::tr("standard input is larger than %1 MB").arg(kMaxOmaFileBytes / (1024 * 1024)))
                      << "\n";
            return 1;
        }
        if (Reason error; !ImportOmaBytes(std::move(text), shape, error) || shape.webOmaHex.empty()) {
            std::cerr << "lumetra upload: " << Text(CommandText::tr("standard input")) << ": "
                      << Text(error.empty() ? CommandText::tr("holds no shape") : TranslatedReason(error)) << "\n";
            return 1;
        }
    } else if (Reason error; !ImportOmaFileAt(o.file, shape, error) || shape.webOmaHex.empty()) {
        std::cerr << "lumetra upload: " << o.file << ": "
                  << Text(error.empty() ? CommandText::tr("holds no shape") : TranslatedReason(error)) << "\n";
        return 1;
    }
    if (const std::string notes = session.notices(); !notes.empty()) std::cerr << notes << "\n";
    std::optional<webshop::Account> account;
    for (const webshop::Account& a : session.accounts().List())
        if (a.section == o.account) account = a;
    if (!account) {
        std::cerr << "lumetra upload: " << Text(CommandText::tr("there is no account %1 (see lumetra accounts)").arg(o.account))
                  << "\n";
        return 1;
    }
    const webshop::UploadShape upload{shape.webOmaHex, shape.boxWidth, shape.boxHeight, shape.lensDistance};
    std::optional<webshop::ShapeUpload> prepared =
        webshop::ShapeUpload::Prepare(session.settings(), session.accounts(), webshop::UploadAccountEntry(*account), o.name,
                                      upload, LogPathFor(o.settingsPath));
    if (!prepared) {
        std::cerr << "lumetra upload: " << Text(CommandText::tr("the name must not be empty")) << "\n";
        return 2;
    }
    if (!session.accounts().lastError().empty()) std::cerr << Text(TranslatedReason(session.accounts().lastError())) << "\n";
    const webshop::UploadOutcome outcome = prepared->Send(webshop::ServiceConfig::Read(session.settings()));
    // What happened and what to do, then the webshop's or the network's own words.
    const QString accountName = QString::fromStdString(webshop::AccountBook::ListEntry(*account));
    switch (webshop::ClassifyUpload(outcome)) {
        case webshop::UploadProblem::None:
            std::cout
                << Text(CommandText::tr("Shape has been successfully uploaded: %1").arg(QString::fromStdString(outcome.answer)))
                << "\n";
            return 0;
        case webshop::UploadProblem::AccessDenied:
            std::cerr << "lumetra upload: "
                      << Text(CommandText::tr("the webshop refused the account %1; check its password (lumetra accounts, "
                                              "the Config page)")
                                  .arg(accountName))
                      << ": " << outcome.answer << "\n";
            return 1;
        case webshop::UploadProblem::Refused:
            std::cerr << "lumetra upload: " << Text(CommandText::tr("refused by the webshop")) << ": " << outcome.answer << "\n";
            return 1;
        case webshop::UploadProblem::Unreachable:
            break;
    }
    std::cerr << "lumetra upload: "
              << Text(CommandText::tr("the webshop could not be reached; check the network and the webshop address in the "
                                      "settings"))
              << ": " << (outcome.error.empty() ? outcome.answer : outcome.error) << "\n";
    return 1;
}

}  // namespace lumetra::app
