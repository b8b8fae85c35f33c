// outline_box_check PNG...: exit 0 when every picture's outlines lie inside
// their boxes, else 1 with the reason on standard error.
// outline_box_check --same-outline A.png B.png: exit 0 when both pictures
// have the same outline pixels, else 1 with what differs.
#include "outline_box_check.h"

#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--same-outline")) {
        const QImage a(QString::fromLocal8Bit(argv[2])), b(QString::fromLocal8Bit(argv[3]));
        const QString problem =
            a.isNull() || b.isNull() ? QStringLiteral("not a picture") : lumetra::test::OutlineDifference(a, b);
        if (problem.isEmpty()) return 0;
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    int status = argc > 1 ? 0 : 2;
    for (int i = 1; i < argc; ++i) {
        const QImage image(QString::fromLocal8Bit(argv[i]));
        const QString problem = image.isNull() ? QStringLiteral("not a picture") : lumetra::test::OutlineOutsideBox(image);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], problem.toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}
