#include "sources/oma_file.h"

#include "shape/file_tools.h"
#include "shape/oma_shape.h"
#include "sources/source_file.h"

namespace lumetra {

bool ImportOmaShape(const std::string& fileText, ImportedShape& shape) {
    const ImportedOma imported = ImportOmaFile(fileText);
    if (imported.shapeHex.empty()) return false;
    shape = CompleteImportedShape(imported.shapeHex, imported.dbl);
    return true;
}

namespace {

// text: the file's bytes, its lines made CR LF in place.
bool ImportOmaText(std::string& text, ImportedShape& shape, std::string& error) {
    MakeLinesCrLf(text);
    ImportedShape imported;
    if (!ImportOmaShape(text, imported)) {
        error = "the file holds no shape";
        return false;
    }
    if (!SidePresent(imported.shapeR)) {
        error = "no outline could be read (unknown radius format)";
        return false;
    }
    shape = std::move(imported);
    return true;
}

}  // namespace

bool ImportOmaFileAt(const std::string& path, ImportedShape& shape, std::string& error) {
    std::string bytes;
    // Room for the CRs of LF-only lines of eight characters or more, so that
    // the text is not copied when they are added.
    if (!ReadWholeFile(path, kMaxOmaFileBytes, bytes, error, kMaxOmaFileBytes / 8)) return false;
    return ImportOmaText(bytes, shape, error);
}

bool ImportOmaBytes(const std::string& bytes, ImportedShape& shape, std::string& error) {
    std::string text = bytes;
    return ImportOmaText(text, shape, error);
}

}  // namespace lumetra
