// Writes the program's icon as PNG files for the icon theme: FOLDER/<size>/bookloom.png for
// each size given, drawn by the same code as the icon every window shows.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int n = 2; n < argc; ++n) {
        const int size = QString::fromLatin1(argv[n]).toInt();
        const QString sized = QString::number(size);
        if (size <= 0 || !folder.mkpath(sized)) {
            std::fprintf(stderr, "cannot make the %s pixel icon's folder\n", argv[n]);
            return 1;
        }
        const QPixmap pixmap = bookloom::app_icon().pixmap(QSize(size, size), 1.0);
        const QString file = folder.filePath(sized + "/bookloom.png");
        if (pixmap.size() != QSize(size, size) || !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
