// Build-time tool: writes each image of logo.ico as OUT/<size>x<size>/apps/korvane.png, the
// layout of the hicolor icon theme. Reads the file with Qt's own ICO reader, as the program does.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane_icons LOGO.ico OUT\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    int written = 0;
    do {
        const QImage image = reader.read();
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "korvane_icons: %s: %s\n", argv[1], qPrintable(reader.errorString()));
            return 1;
        }
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(image.width());
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/korvane.png"), "PNG")) {
            std::fprintf(stderr, "korvane_icons: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
        ++written;
    } while (reader.jumpToNextImage());
    return written > 0 ? 0 : 1;
}
