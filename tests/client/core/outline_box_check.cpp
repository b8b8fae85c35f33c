#include "outline_box_check.h"

#include <QRect>

namespace lumetra::test {
namespace {

bool Lime(QRgb c) { return qGreen(c) >= 160 && qRed(c) <= 96 && qBlue(c) <= 96; }
bool Red(QRgb c) { return qRed(c) >= 160 && qGreen(c) <= 96 && qBlue(c) <= 96; }

QRect Extent(const QImage& image, QRect area, bool (*test)(QRgb)) {
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixel(x, y))) r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

QString Describe(QRect r) { return QStringLiteral("%1,%2 to %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()); }

}  // namespace

QString OutlineOutsideBox(const QImage& image) {
    const int half = image.width() / 2;
    QString problems;
    for (const QRect area : {QRect(0, 0, half, image.height()), QRect(half, 0, image.width() - half, image.height())}) {
        const QString side = area.left() == 0 ? QStringLiteral("right side") : QStringLiteral("left side");
        const QRect outline = Extent(image, area, Lime);
        const QRect box = Extent(image, area, Red);
        if (outline.isEmpty() || box.isEmpty()) {
            problems += side + QStringLiteral(": no outline or no box; ");
        } else if (!box.contains(outline)) {
            problems += side + QStringLiteral(": outline ") + Describe(outline) + QStringLiteral(" outside box ") +
                        Describe(box) + QStringLiteral("; ");
        }
    }
    return problems;
}

QString OutlineDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return QStringLiteral("the pictures differ in size");
    int outline = 0;
    int differing = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = Lime(a.pixel(x, y));
            outline += inA ? 1 : 0;
            if (inA != Lime(b.pixel(x, y))) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    if (outline == 0) return QStringLiteral("no outline");
    if (differing == 0) return {};
    return QStringLiteral("%1 of %2 outline pixels differ, within %3").arg(differing).arg(outline).arg(Describe(where));
}

}  // namespace lumetra::test
