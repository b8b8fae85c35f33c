#pragma once
#include "shape/reason.h"
#include "sources/imported_shape.h"

#include <string>

namespace lumetra {

// Runs the import chain on an OMA file's text: the file import, the parsing
// into points and the web OMA text. False when the file holds no shape text;
// a text whose radius format the client cannot read is converted but leaves
// the sides absent (SidePresent(shape.shapeR) is false).
bool ImportOmaShape(const std::string& fileText, ImportedShape& shape);

// An OMA file by path, at most kMaxOmaFileBytes. Only a file with an outline
// fills shape (with the forms asked for); otherwise error says why and shape
// is left as it was.
bool ImportOmaFileAt(const std::string& path, ImportedShape& shape, Reason& error, ImportForms forms = ImportForms::All);

// The same for an OMA file's bytes already in memory (standard input); they
// are taken over and converted in place.
bool ImportOmaBytes(std::string bytes, ImportedShape& shape, Reason& error, ImportForms forms = ImportForms::All);

}  // namespace lumetra
