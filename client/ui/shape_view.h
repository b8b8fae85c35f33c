#pragma once
#include "core/current_shape.h"

#include <QImage>
#include <QWidget>

#include <optional>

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
// current shape at every paint. At high zoom it grows beyond its frame; a
// drag with the mouse asks the frame to pan.
class ShapeView : public QWidget {
    Q_OBJECT
public:
    explicit ShapeView(const CurrentShape& shape, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // After a new shape or zoom: the size the whole picture needs.
    void fitContent();

signals:
    void panned(QPoint delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const CurrentShape& shape_;
    std::optional<QPoint> dragFrom_;
};

}  // namespace lumetra
