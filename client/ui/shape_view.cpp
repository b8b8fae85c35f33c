#include "ui/shape_view.h"

#include "core/shape_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace lumetra {
namespace {

QPolygon ToPolygon(const std::vector<ViewPoint>& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const ViewPoint& p : points) polygon << QPoint(p.x, p.y);
    return polygon;
}

}  // namespace

void PaintShapeLayout(QPainter& painter, const ShapeLayout& layout) {
    painter.save();
    painter.fillRect(QRect(0, 0, layout.width, layout.height), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A one-pixel line through integer coordinates then covers whole pixels.
    painter.translate(0.5, 0.5);
    const int cx = layout.centre.x;
    const int cy = layout.centre.y;
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(cx, 0, cx, layout.height);
    painter.drawLine(0, cy, layout.width, cy);
    if (layout.hasShape) {
        QFont font = painter.font();
        font.setPointSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QSize label(20, 30);
        painter.drawText(QRect(QPoint(layout.width - 20, layout.height - 30), label), Qt::AlignLeft | Qt::AlignTop, "L");
        painter.drawText(QRect(QPoint(20, layout.height - 30), label), Qt::AlignLeft | Qt::AlignTop, "R");

        for (const ShapeLayout::Outline& outline : layout.outlines) {
            const bool lime = outline.source == ShapeLayout::Source::ShapeOma;
            painter.setPen(QPen(lime ? QColor(0, 255, 0) : QColor(Qt::black), 1, Qt::SolidLine));
            painter.drawPolyline(ToPolygon(outline.points));
        }
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        for (const ViewPoint& c : layout.boxCentres) painter.drawEllipse(QRect(c.x - 2, c.y - 2, 4, 4));
        painter.setPen(QPen(Qt::red, 1, Qt::DashDotDotLine));
        for (const auto& box : layout.boxes) painter.drawPolyline(ToPolygon({box.begin(), box.end()}));
    }
    painter.restore();
}

QImage RenderShape(const CurrentShape& shape, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintShapeLayout(painter, LayoutShape(shape, size.width(), size.height()));
    return image;
}

namespace {
constexpr QSize kViewSize{615, 353};
constexpr int kMargin = 40;  // room for the side labels
}  // namespace

ShapeView::ShapeView(const CurrentShape& shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setMinimumSize(kViewSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ShapeView::sizeHint() const { return minimumSize(); }

void ShapeView::fitContent() {
    const ViewPoint content = ContentSize(shape_, kMargin);
    setMinimumSize(std::max(kViewSize.width(), content.x), std::max(kViewSize.height(), content.y));
    update();
}

void ShapeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->globalPosition().toPoint();
}

void ShapeView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    const QPoint now = event->globalPosition().toPoint();
    emit panned(*dragFrom_ - now);
    dragFrom_ = now;
}

void ShapeView::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

void ShapeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintShapeLayout(painter, LayoutShape(shape_, width(), height()));
}

}  // namespace lumetra
