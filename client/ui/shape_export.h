#pragma once
#include "convert/shape_sides.h"
#include "core/current_shape.h"
#include "sources/imported_shape.h"

#include <QSize>

#include <string>

class QWidget;

namespace lumetra {

// The shape view's picture of an imported shape's chosen sides as a PNG file
// (size in pixels, the view's default zoom).
bool WriteShapePicture(const ImportedShape& shape, SideChoice side, QSize size, const std::string& path, std::string& error);

// The current shape in the forms the converters take; false when it holds no
// outline.
bool ImportedFromCurrent(const CurrentShape& current, ImportedShape& shape);

// The window's "Export": asks for a file of the chosen kind ("svg", "dxf",
// "png", "oma") and writes the current shape into it. Returns the message
// for the log memo, empty when the dialog was cancelled.
std::string ExportCurrentShape(QWidget* parent, const CurrentShape& current, const std::string& kind);

}  // namespace lumetra
