// Renders an SVG of our own artwork at build time, so the program ships raster
// images without committing them. Usage:
//   render_svg IN.svg OUT.png SIZE            one PNG
//   render_svg IN.svg OUT.ico SIZE,SIZE,...   an icon file with one PNG per size
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QImage render(QSvgRenderer &renderer, int size)
{
    const QSizeF natural = renderer.defaultSize();
    const QSize target = (natural * (size / std::max(natural.width(), natural.height()))).toSize();
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFFU));
}

// An icon file whose entries are PNG images, as Windows reads them since Vista.
QByteArray iconFile(QSvgRenderer &renderer, const QList<int> &sizes)
{
    QList<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        render(renderer, size).save(&buffer, "PNG");
        images.append(png);
    }
    QByteArray out;
    appendLittleEndian(out, 0, 2); // reserved
    appendLittleEndian(out, 1, 2); // type: icon
    appendLittleEndian(out, quint32(sizes.size()), 2);
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint32 side = sizes[i] >= 256 ? 0 : quint32(sizes[i]); // 0 stands for 256
        appendLittleEndian(out, side, 1);
        appendLittleEndian(out, side, 1);
        appendLittleEndian(out, 0, 1); // no palette
        appendLittleEndian(out, 0, 1); // reserved
        appendLittleEndian(out, 1, 2); // colour planes
        appendLittleEndian(out, 32, 2); // bits per pixel
        appendLittleEndian(out, quint32(images[i].size()), 4);
        appendLittleEndian(out, offset, 4);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(
            stderr, "usage: render_svg input.svg output.png size | render_svg input.svg output.ico size,...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_svg: %s is not a valid SVG\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (output.endsWith(QLatin1String(".ico"))) {
        QList<int> sizes;
        for (const QString &size : QString::fromLatin1(argv[3]).split(QLatin1Char(',')))
            sizes.append(std::clamp(size.toInt(), 1, 256));
        QFile file(output);
        const QByteArray icon = iconFile(renderer, sizes);
        written = file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size();
    } else {
        written = render(renderer, std::atoi(argv[3])).save(output);
    }
    if (!written) {
        std::fprintf(stderr, "render_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
