#include "shadow_image_provider.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace merdiva {

namespace {

qreal smoothStep(qreal edge, qreal x)
{
    if (edge <= 0)
        return x > 0 ? 1 : 0;
    const qreal t = std::clamp(x / edge, qreal(0), qreal(1));
    return t * t * (3 - 2 * t);
}

qreal linearStep(qreal from, qreal to, qreal x)
{
    return std::clamp((x - from) / (to - from), qreal(0), qreal(1));
}

} // namespace

ShadowImageProvider::ShadowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ShadowImageProvider::shadowEdges(qreal ramp, qreal spread, const QColor &color)
{
    if (!(ramp >= 0 && ramp <= kLargestRamp) || !(spread >= 0 && spread < 1) || !color.isValid())
        return {};
    const int edge = int(std::ceil(ramp));
    const int side = 2 * edge + 1;
    // The fall-off along one axis, at each pixel's centre; the centre pixel,
    // which the BorderImage stretches, is past the ramp.
    std::vector<qreal> along(static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i)
        along[std::size_t(i)] = smoothStep(ramp, std::min(i, side - 1 - i) + 0.5);
    // As the glow effect does: the spread moves the fall-off out, and the
    // strength falls with its square.
    const qreal from = spread / 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const qreal strength = linearStep(from, 1 - from, along[std::size_t(x)] * along[std::size_t(y)]);
            const qreal alpha = color.alphaF() * strength * strength;
            line[x] = qRgba(qRound(color.red() * alpha), qRound(color.green() * alpha), qRound(color.blue() * alpha),
                qRound(255 * alpha));
        }
    }
    return image;
}

QImage ShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    const qsizetype query = id.indexOf(QLatin1Char('?'));
    const QUrlQuery options(query < 0 ? QString() : id.mid(query + 1));
    bool rampRead = false;
    bool spreadRead = false;
    const qreal ramp = id.left(query).toDouble(&rampRead);
    const qreal spread = options.queryItemValue(QStringLiteral("spread")).toDouble(&spreadRead);
    const QColor color(options.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
    QImage image;
    if (rampRead && spreadRead)
        image = shadowEdges(ramp, spread, color);
    // The ids come from our own QML: another is a mistake in it.
    if (image.isNull())
        qWarning("ShadowImageProvider: no shadow \"%s\"", qUtf8Printable(id));
    if (size != nullptr)
        *size = image.size();
    return image;
}

} // namespace merdiva
