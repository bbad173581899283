// Turns a PNG rendered from one of these drawings into the JPEG picture the application names
// (rsvg-convert writes no JPEG). Transparent parts become the light background colour.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: png2jpg IN.png OUT.jpg\n");
        return 2;
    }
    QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QImage out(in.size(), QImage::Format_RGB32);
    out.fill(QColor(0xf5, 0xf6, 0xf4));
    QPainter(&out).drawImage(0, 0, in);
    return out.save(QString::fromLocal8Bit(argv[2]), "JPG", 92) ? 0 : 1;
}
