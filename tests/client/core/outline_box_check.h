#pragma once
#include <QImage>
#include <QString>

namespace lumetra::test {

// Checks a picture of the shape view: on each half, every strongly lime
// (outline) pixel lies inside the extents of the red (box) pixels. Returns
// what is wrong, or an empty text. A picture without outline or box on a
// half is wrong too, so that an empty picture cannot pass.
QString OutlineOutsideBox(const QImage& image);
// Compares the outline (strongly lime) pixels of two pictures of the same
// size, as the same shape drawn by two builds: empty when they are the same
// pixels and there are some, else what differs. The text may be drawn with
// other fonts; the outline may not move.
QString OutlineDifference(const QImage& a, const QImage& b);

}  // namespace lumetra::test
