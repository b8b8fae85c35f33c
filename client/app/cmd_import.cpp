#include "app/command_options.h"
#include "app/command_text.h"

#include "core/translated_reason.h"
#include "sources/oma_file.h"
#include "sources/shape_list.h"
#include "sources/source_file.h"
#include "sources/source_kinds.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace lumetra::cli {
namespace {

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

int RunImport(const ImportOptions& o, int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallCommandLanguage(app, {});
    ImportedShape shape;
    Reason error;
    if (o.file == "-") {
        const std::string input = Text(CommandText::tr("standard input"));
        if (!o.pick.empty())
            return Fail(input, Text(CommandText::tr("OMA text holds one shape; --pick is for the listed kinds")));
        std::string bytes;
        if (!ReadStandardInput(bytes, error) || !ImportOmaBytes(std::move(bytes), shape, error)) {
            return Fail(input, error);
        }
        return PrintShape(shape, o.box, o.hex);
    }
    const SourceKind kind = SourceKindOf(o.file);
    if (kind == SourceKind::Unknown) {
        return Fail(
            o.file,
            Text(CommandText::tr("not a kind of file the import takes (%1)").arg(QString::fromStdString(SourceExtensionList()))));
    }
    if (kind == SourceKind::Oma) {
        if (!o.pick.empty())
            return Fail(o.file, Text(CommandText::tr("an OMA file holds one shape; --pick is for the listed kinds")));
        if (!ImportOmaFileAt(o.file, shape, error)) return Fail(o.file, error);
        return PrintShape(shape, o.box, o.hex);
    }
    const ShapeList list = ReadShapeList(o.file);
    if (!list.error.empty()) return Fail(o.file, list.error);
    if (list.cut) std::cerr << "lumetra import: " << o.file << ": " << Text(TranslatedReason(CutNotice())) << "\n";
    if (o.pick.empty()) {
        if (list.entries.empty()) return Fail(o.file, Text(CommandText::tr("the file holds no shapes")));
        for (const ShapeEntry& entry : list.entries) std::cout << entry.listLine << "\n";
        std::cout.flush();
        return std::cout.good() ? 0 : 1;
    }
    if (!ChooseShape(list, o.pick, shape, error)) return Fail(o.file, error);
    return PrintShape(shape, o.box, o.hex);
}

}  // namespace lumetra::cli
