#include "app/cmd_import.h"
#include "app/command_text.h"
#include "app/commands.h"

#include "core/translated_reason.h"
#include "sources/oma_file.h"
#include "sources/shape_list.h"
#include "sources/source_file.h"
#include "sources/source_kinds.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

namespace lumetra::app {
namespace {

using cli::CommandText;
using cli::Text;

int Fail(const std::string& file, const Reason& why) {
    std::cerr << "lumetra import: " << file << ": " << Text(TranslatedReason(why)) << "\n";
    return 1;
}

int PrintShape(const ImportedShape& shape, bool box, bool hex) {
    if (box) {
        std::printf("A=%.2f B=%.2f DBL=%.2f\n", shape.boxWidth, shape.boxHeight, shape.lensDistance);
        std::fflush(stdout);
    } else {
        std::cout << (hex ? shape.webOmaHex + "\n" : shape.webOmaText) << std::flush;
    }
    return std::cout.good() && !std::ferror(stdout) ? 0 : 1;
}

// Standard input up to the bound of an OMA file.
bool ReadStandardInput(std::string& bytes, Reason& error) {
    char buffer[65536];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        if (bytes.size() > kMaxOmaFileBytes) {
            error = Text(CommandText::tr("more than %1 MB of OMA text").arg(kMaxOmaFileBytes / (1024 * 1024)));
            return false;
        }
    }
    if (std::cin.bad()) {
        error = Text(CommandText::tr("read error"));
        return false;
    }
    return true;
}

}  // namespace

ImportCommand::ImportCommand(CLI::App& app) {
    command_ = app.add_subcommand("import", "Import a shape file or list the shapes of an order source");
    std::string kinds = "Kinds of file, by extension (any case):\n";
    for (const SourceKindInfo& k : SourceKinds()) {
        std::string ext = k.extension;
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        kinds += "  *" + ext + "  " + k.description + "\n";
    }
    command_->footer(kinds +
                     "  -     OMA text on standard input\n"
                     "The list sources show their shapes one line each; --pick KEY imports the\n"
                     "shape whose line starts with KEY (the last of equal keys). OMA and lab export\n"
                     "files above 16 MB and 64 MB are refused. Exit status 1 on bad input, 2 on a\n"
                     "usage error.");
    command_->add_option("FILE", file_, "Shape file (" + SourceExtensionList() + "), or - for OMA text on standard input")
        ->required();
    command_->add_option("--pick", pick_, "Import the listed shape with this key");
    command_->add_flag("--box", box_, "Print the box width A, box height B and distance between lenses instead");
    command_->add_flag("--hex", hex_, "Print the web OMA text as the hex form that is uploaded");
}

bool ImportCommand::Parsed() const { return command_->parsed(); }

int ImportCommand::Run() const {
    ImportedShape shape;
    Reason error;
    if (file_ == "-") {
        const std::string input = Text(CommandText::tr("standard input"));
        if (!pick_.empty()) return Fail(input, Text(CommandText::tr("OMA text holds one shape; --pick is for the listed kinds")));
        std::string bytes;
        if (!ReadStandardInput(bytes, error) || !ImportOmaBytes(std::move(bytes), shape, error)) {
            return Fail(input, error);
        }
        return PrintShape(shape, box_, hex_);
    }
    const SourceKind kind = SourceKindOf(file_);
    if (kind == SourceKind::Unknown) {
        return Fail(
            file_,
            Text(CommandText::tr("not a kind of file the import takes (%1)").arg(QString::fromStdString(SourceExtensionList()))));
    }
    if (kind == SourceKind::Oma) {
        if (!pick_.empty())
            return Fail(file_, Text(CommandText::tr("an OMA file holds one shape; --pick is for the listed kinds")));
        if (!ImportOmaFileAt(file_, shape, error)) return Fail(file_, error);
        return PrintShape(shape, box_, hex_);
    }
    const ShapeList list = ReadShapeList(file_);
    if (!list.error.empty()) return Fail(file_, list.error);
    if (list.cut) std::cerr << "lumetra import: " << file_ << ": " << Text(TranslatedReason(CutNotice())) << "\n";
    if (pick_.empty()) {
        if (list.entries.empty()) return Fail(file_, Text(CommandText::tr("the file holds no shapes")));
        for (const ShapeEntry& entry : list.entries) std::cout << entry.listLine << "\n";
        std::cout.flush();
        return std::cout.good() ? 0 : 1;
    }
    if (!ChooseShape(list, pick_, shape, error)) return Fail(file_, error);
    return PrintShape(shape, box_, hex_);
}

}  // namespace lumetra::app

namespace lumetra::cli {

void AddImportCommand(Commands& commands) {
    auto import = std::make_shared<app::ImportCommand>(commands.app());
    commands.add(import->command(), [import](int argc, char** argv) {
        QCoreApplication app(argc, argv);
        InstallCommandLanguage(app, {});
        return import->Run();
    });
}

}  // namespace lumetra::cli
