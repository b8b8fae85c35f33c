#pragma once
#include <QImage>
#include <QString>

namespace lumetra::test {

// Checks a picture of the shape view: on each half, every strongly lime
// (outline) pixel lies inside the extents of the red (box) pixels. Returns
// what is wrong, or an empty text. A picture without outline or box on a
// half is wrong too, so that an empty picture cannot pass.
QString OutlineOutsideBox(const QImage& image);

}  // namespace lumetra::test
