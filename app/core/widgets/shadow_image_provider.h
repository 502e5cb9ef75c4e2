#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace merdiva {

// The edges of a raised surface's shadow as a picture that a BorderImage
// stretches over the surface, with the same fall-off as Qt's rectangular glow
// effect: a shadow that costs no shader of its own or draw call per surface.
// "image://shadow/<ramp>?spread=<spread>&color=<#rrggbb or #aarrggbb>" is a
// square of 2 * ceil(ramp) + 1 pixels: the colour at its centre, fading to
// nothing over `ramp` pixels towards each edge.
class ShadowImageProvider : public QQuickImageProvider
{
public:
    ShadowImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The picture itself; empty for a ramp that is negative or too large.
    [[nodiscard]] static QImage shadowEdges(qreal ramp, qreal spread, const QColor &color);

    static constexpr qreal kLargestRamp = 512;
};

} // namespace merdiva
