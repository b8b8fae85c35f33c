#pragma once
#include "core/current_shape.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace lumetra {

struct ShapeLayout;

// Paints a laid-out shape: white ground, dotted cross, side labels, lime
// outlines from the binary OMA, black ones from the compact text, box centres
// and red dash-dot-dot boxes. Integer coordinates are pixel centres.
void PaintShapeLayout(QPainter& painter, const ShapeLayout& layout);
// The view's picture of a shape at the given size.
QImage RenderShape(const CurrentShape& shape, QSize size);

// The shape view of the Trace page: redraws the whole picture from the
// current shape at every paint.
class ShapeView : public QWidget {
    Q_OBJECT
public:
    explicit ShapeView(const CurrentShape& shape, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {615, 353}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CurrentShape& shape_;
};

}  // namespace lumetra
