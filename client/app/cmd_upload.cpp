// lumetra upload: sends a shape to the webshop under one account.
#include "app/oma_import.h"
#include "app/webshop_commands.h"
#include "app/webshop_session.h"
#include "shape/file_tools.h"
#include "webshop/upload.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

namespace lumetra::app {
namespace {

struct UploadOptions {
    std::string settingsPath = DefaultSettingsPath();
    int account = 0;
    std::string name;
    std::string file;
};

int RunUpload(const UploadOptions& o) {
    std::string text;
    if (o.file.empty() || o.file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.file, ec)) {
            std::cerr << "lumetra upload: " << o.file << ": no such file\n";
            return 1;
        }
        text = ReadTextFile(o.file);
    }
    ImportedShape shape;
    if (!ImportOmaShape(text, shape) || shape.webOmaHex.empty()) {
        std::cerr << "lumetra upload: " << (o.file.empty() ? "standard input" : o.file) << ": holds no shape\n";
        return 1;
    }
    WebshopSession session(o.settingsPath);
    if (const std::string notes = session.notices(); !notes.empty()) std::cerr << notes << "\n";
    std::optional<webshop::Account> account;
    for (const webshop::Account& a : session.accounts().List())
        if (a.section == o.account) account = a;
    if (!account) {
        std::cerr << "lumetra upload: there is no account " << o.account << " (see lumetra accounts)\n";
        return 1;
    }
    const webshop::UploadShape upload{shape.webOmaHex, shape.boxWidth, shape.boxHeight, shape.lensDistance};
    std::optional<webshop::ShapeUpload> prepared =
        webshop::ShapeUpload::Prepare(session.settings(), session.accounts(), webshop::UploadAccountEntry(*account),
                                      o.name, upload, LogPathFor(o.settingsPath));
    if (!prepared) {
        std::cerr << "lumetra upload: the name must not be empty\n";
        return 2;
    }
    if (!session.accounts().lastError().empty()) std::cerr << session.accounts().lastError() << "\n";
    const webshop::UploadOutcome outcome = prepared->Send(webshop::ServiceConfig::Read(session.settings()));
    switch (outcome.kind) {
        case webshop::UploadOutcome::Kind::Uploaded:
            std::cout << "Shape has been successfully uploaded: " << outcome.answer << "\n";
            return 0;
        case webshop::UploadOutcome::Kind::Refused:
            std::cerr << "lumetra upload: refused by the webshop: " << outcome.answer << "\n";
            return 1;
        case webshop::UploadOutcome::Kind::Failed:
            break;
    }
    std::cerr << "lumetra upload: " << outcome.error << "\n";
    return 1;
}

}  // namespace

void AddUploadCommand(CLI::App& app, int& exitStatus) {
    auto o = std::make_shared<UploadOptions>();
    CLI::App* cmd = app.add_subcommand("upload", "Upload a shape to the webshop under one account");
    cmd->add_option("--account", o->account, "Account number, as lumetra accounts lists it")->required();
    cmd->add_option("--name", o->name, "Name of the shape in the webshop")->required();
    cmd->add_option("FILE", o->file, "OMA file (default: OMA text on standard input)");
    cmd->add_option("--settings", o->settingsPath, "Settings file (default: Lumetra.ini beside the program)");
    cmd->callback([o, &exitStatus] { exitStatus = RunUpload(*o); });
}

}  // namespace lumetra::app
