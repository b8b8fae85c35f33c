#pragma once
#include "sources/digitize_shape.h"

#include <QWidget>

#include <vector>

namespace lumetra {

// The drawing area: a press starts a new stroke, each move while the button
// (or pen) is down stores a point, and the release ends the stroke. Tablet
// pens draw as the mouse does; their pressure is not used. The stroke is
// drawn as a closed polyline on white.
class DigitizeCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DigitizeCanvas(QWidget* parent = nullptr);

    const std::vector<Pixel>& stroke() const { return stroke_; }
    void clearStroke();

signals:
    // The number of stored points after each change.
    void strokeChanged(int points);
    // The stroke is full; further points of this stroke are not stored.
    void strokeFull();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void press();
    void move(QPoint at);
    void release();

    std::vector<Pixel> stroke_;
    bool drawing_ = false;
    bool full_ = false;
};

}  // namespace lumetra
