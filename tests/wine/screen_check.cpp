// Reads screenshots of the Windows program under Wine for the *_under_wine
// tests, which cannot look into the program:
//   screen_check shows SHOT          something is drawn: not black, not one colour
//   screen_check differ SHOT OTHER   the two pictures differ (another screen)
//   screen_check same SHOT OTHER     no pixel of the two differs
//   screen_check frame SHOT          a frame of the demo lessons is shown: their
//                                    test pattern's yellow, cyan and magenta bars
//   screen_check moved BEFORE AFTER  over the same still picture, light text
//                                    left one place and appeared at another, and
//                                    nothing else changed (the watermark's jump)
// Exit code 0 when it holds, 1 when not (with what was seen), 2 on bad use.
#include <QColor>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace {

// A channel differs when it changed by more than this (compression noise of
// the screenshots stays far below it).
constexpr int kChangeThreshold = 48;
// Light enough for the white watermark text drawn at 0.8 opacity.
constexpr int kLight = 200;

QImage load(const char *path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "screen_check: cannot read %s\n", path);
        std::exit(2);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

bool isLight(QRgb pixel)
{
    return qRed(pixel) >= kLight && qGreen(pixel) >= kLight && qBlue(pixel) >= kLight;
}

bool changed(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > kChangeThreshold || std::abs(qGreen(a) - qGreen(b)) > kChangeThreshold
        || std::abs(qBlue(a) - qBlue(b)) > kChangeThreshold;
}

int shows(const QImage &image)
{
    qsizetype dark = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16)
                ++dark;
            if (colours.size() < 64)
                colours.insert(pixel);
        }
    }
    const double darkShare = double(dark) / (double(image.width()) * image.height());
    std::printf("screen_check: %.1f %% dark, %s distinct colours\n", 100 * darkShare,
        colours.size() >= 64 ? "64 or more" : qPrintable(QString::number(colours.size())));
    return darkShare < 0.5 && colours.size() >= 16 ? 0 : 1;
}

// The share of the pixels that changed; all of them when the sizes differ.
double changedShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1;
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += changed(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    return double(count) / (double(a.width()) * a.height());
}

int differ(const QImage &a, const QImage &b)
{
    const double share = changedShare(a, b);
    std::printf("screen_check: %.1f %% of the pixels changed\n", 100 * share);
    return share > 0.02 ? 0 : 1;
}

int same(const QImage &a, const QImage &b)
{
    return changedShare(a, b) == 0 ? 0 : 1;
}

int frame(const QImage &image)
{
    // The pattern's bars, fully saturated: nothing of the program's own
    // design uses these three.
    qsizetype yellow = 0;
    qsizetype cyan = 0;
    qsizetype magenta = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool r = qRed(p) > 180;
            const bool g = qGreen(p) > 180;
            const bool b = qBlue(p) > 180;
            const bool noR = qRed(p) < 70;
            const bool noG = qGreen(p) < 70;
            const bool noB = qBlue(p) < 70;
            yellow += r && g && noB ? 1 : 0;
            cyan += noR && g && b ? 1 : 0;
            magenta += r && noG && b ? 1 : 0;
        }
    }
    const double pixels = double(image.width()) * image.height();
    std::printf("screen_check: yellow %.1f %%, cyan %.1f %%, magenta %.1f %%\n", 100 * yellow / pixels,
        100 * cyan / pixels, 100 * magenta / pixels);
    const double least = 0.01 * pixels;
    return double(yellow) > least && double(cyan) > least && double(magenta) > least ? 0 : 1;
}

int moved(const QImage &before, const QImage &after)
{
    if (before.size() != after.size()) {
        std::printf("screen_check: the pictures differ in size\n");
        return 1;
    }
    qsizetype changedPixels = 0;
    qsizetype left = 0; // light before, not after: where the text was
    qsizetype arrived = 0; // light after, not before: where it is now
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            if (!changed(a, b))
                continue;
            ++changedPixels;
            left += isLight(a) && !isLight(b) ? 1 : 0;
            arrived += isLight(b) && !isLight(a) ? 1 : 0;
        }
    }
    const double share = double(changedPixels) / (double(before.width()) * before.height());
    std::printf("screen_check: %lld pixels changed (%.2f %%), light text left %lld and arrived at %lld\n",
        static_cast<long long>(changedPixels), 100 * share, static_cast<long long>(left),
        static_cast<long long>(arrived));
    // A block of three short lines: far less than a tenth of the picture.
    return left >= 50 && arrived >= 50 && share < 0.1 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "shows" && argc == 3)
        return shows(load(argv[2]));
    if (command == "frame" && argc == 3)
        return frame(load(argv[2]));
    if (command == "differ" && argc == 4)
        return differ(load(argv[2]), load(argv[3]));
    if (command == "same" && argc == 4)
        return same(load(argv[2]), load(argv[3]));
    if (command == "moved" && argc == 4)
        return moved(load(argv[2]), load(argv[3]));
    std::fprintf(stderr, "usage: screen_check shows|frame SHOT, screen_check differ|same|moved SHOT OTHER\n");
    return 2;
}
