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

bool ImportOmaFileAt(const std::string& path, ImportedShape& shape, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, kMaxOmaFileBytes, bytes, error)) return false;
    return ImportOmaBytes(bytes, shape, error);
}

bool ImportOmaBytes(const std::string& bytes, ImportedShape& shape, std::string& error) {
    // Lines rejoined with CR LF, as the OMA import expects them.
    ImportedShape imported;
    if (!ImportOmaShape(LinesWithCrLf(bytes), imported)) {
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

}  // namespace lumetra
