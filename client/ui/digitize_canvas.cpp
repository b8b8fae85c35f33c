#include "ui/digitize_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTabletEvent>

namespace lumetra {

DigitizeCanvas::DigitizeCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    stroke_.reserve(kStrokeCapacity);
}

void DigitizeCanvas::clearStroke() {
    stroke_.clear();
    full_ = false;
    update();
    emit strokeChanged(0);
}

void DigitizeCanvas::press() {
    drawing_ = true;
    clearStroke();
}

void DigitizeCanvas::move(QPoint at) {
    if (!drawing_) return;
    const Pixel p{at.x(), at.y()};
    if (!stroke_.empty() && stroke_.back() == p) return;
    if (stroke_.size() == kStrokeCapacity) {
        if (!full_) {
            full_ = true;
            emit strokeFull();
        }
        return;
    }
    stroke_.push_back(p);
    update();
    emit strokeChanged(static_cast<int>(stroke_.size()));
}

void DigitizeCanvas::release() { drawing_ = false; }

void DigitizeCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press();
}

void DigitizeCanvas::mouseMoveEvent(QMouseEvent* event) { move(event->position().toPoint()); }

void DigitizeCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) release();
}

void DigitizeCanvas::tabletEvent(QTabletEvent* event) {
    // Accepted, so that Qt makes no mouse events of it as well.
    switch (event->type()) {
        case QEvent::TabletPress:
            press();
            break;
        case QEvent::TabletMove:
            move(event->position().toPoint());
            break;
        case QEvent::TabletRelease:
            release();
            break;
        default:
            break;
    }
    event->accept();
}

void DigitizeCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (stroke_.empty()) return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(stroke_.size()));
    for (const Pixel& p : stroke_) polygon << QPoint(p.x, p.y);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPolygon(polygon);
}

}  // namespace lumetra
