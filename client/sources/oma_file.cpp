#include "sources/oma_file.h"

#include "shape/file_tools.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"
#include "sources/input_file.h"
#include "sources/source_file.h"

#include <algorithm>
#include <optional>

namespace lumetra {
namespace {

bool CompleteOma(const ImportedOma& imported, ImportForms forms, ImportedShape& shape, Reason& error) {
    if (!imported.problem.empty()) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "no outline could be read: %1"), {imported.problem}};
        return false;
    }
    if (imported.binary.empty() && imported.fineR.empty()) {
        error = LUMETRA_REASON("lumetra::SourceReason", "the file holds no shape");
        return false;
    }
    ImportedShape done = imported.fineR.empty() ? ShapeFromBinaryOma(imported.binary, imported.dbl, forms)
                                                : ShapeFromFineSides(imported.fineR, imported.fineL, imported.dbl, forms);
    if (!SidePresent(done.shapeR)) {
        error = imported.format.empty()
                    ? Reason(LUMETRA_REASON("lumetra::SourceReason",
                                            "no outline could be read (no TRCFMT record in its first 1000 lines)"))
                    : Reason(LUMETRA_REASON("lumetra::SourceReason",
                                            "no outline could be read: radius format %1 (TRCFMT) is not supported"),
                             {imported.format});
        return false;
    }
    shape = std::move(done);
    return true;
}

// text: the file's bytes, its lines made CR LF in place.
bool ImportOmaText(std::string& text, ImportForms forms, ImportedShape& shape, Reason& error) {
    MakeLinesCrLf(text);
    return CompleteOma(ReadOmaFileSides(text), forms, shape, error);
}

// The import of the file's start, when that start decides the import of the
// whole file (a non-blank byte follows the part that was used).
bool ImportFromStart(std::string_view start, std::optional<ImportedOma>& imported) {
    std::string text(start);
    MakeLinesCrLf(text);
    ImportedOma result = ReadOmaFileSides(text);
    std::size_t lastNonBlank = text.size();
    while (lastNonBlank > 0 && IsBlankByte(text[lastNonBlank - 1])) --lastNonBlank;
    if (result.textUsed >= lastNonBlank) return false;
    imported = std::move(result);
    return true;
}

}  // namespace

bool ImportOmaShape(const std::string& fileText, ImportedShape& shape) {
    const ImportedOma imported = ImportOmaFile(fileText);
    if (imported.binary.empty()) return false;
    shape = ShapeFromBinaryOma(imported.binary, imported.dbl);
    return true;
}

bool ImportOmaFileAt(const std::string& path, ImportedShape& shape, Reason& error, ImportForms forms) {
    std::uintmax_t size = 0;
    error = CheckSourceFile(path, kMaxOmaFileBytes, &size);
    if (!error.empty()) return false;
    const InputFile file(path);
    if (!file.ok()) {
        error = LUMETRA_REASON("lumetra::SourceReason", "cannot open the file");
        return false;
    }
    // Formats 1 and 2 use only the first lines of a file, which may be long
    // (comment records up to the bound): the file is read in growing parts
    // until one decides the import, so that no large file is held twice.
    // The first part has room for the CRs that LF-only lines of eight
    // characters or more get: a small file is not moved when they are added.
    std::string bytes;
    const auto first = static_cast<std::size_t>(std::min<std::uintmax_t>(size, 64 * 1024));
    bytes.reserve(first + first / 8 + 2);
    bool atEnd = false;
    for (std::size_t part = 64 * 1024; part <= 1024 * 1024; part *= 4) {
        if (!file.ReadUpTo(bytes, part, atEnd)) {
            error = LUMETRA_REASON("lumetra::SourceReason", "read error");
            return false;
        }
        if (atEnd) break;
        if (std::optional<ImportedOma> imported; ImportFromStart(bytes, imported)) {
            return CompleteOma(*imported, forms, shape, error);
        }
    }
    // The whole file, with room for the CRs of LF-only lines of eight
    // characters or more, so that the text is not copied when they are added.
    if (!atEnd) {
        bytes.reserve(kMaxOmaFileBytes + kMaxOmaFileBytes / 8 + 2);
        if (!file.ReadUpTo(bytes, kMaxOmaFileBytes + 1, atEnd)) {
            error = LUMETRA_REASON("lumetra::SourceReason", "read error");
            return false;
        }
        if (bytes.size() > kMaxOmaFileBytes) {
            error = {LUMETRA_REASON("lumetra::SourceReason", "the file grew beyond %1 bytes while it was read"),
                     {std::to_string(kMaxOmaFileBytes)}};
            return false;
        }
    }
    return ImportOmaText(bytes, forms, shape, error);
}

bool ImportOmaBytes(std::string bytes, ImportedShape& shape, Reason& error, ImportForms forms) {
    return ImportOmaText(bytes, forms, shape, error);
}

}  // namespace lumetra
