// outline_box_check PNG...: exit 0 when every picture's outlines lie inside
// their boxes, else 1 with the reason on standard error.
#include "outline_box_check.h"

#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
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
