/*
 * Splits the requested id into an icon name and a colour, renders the matching SVG resource onto a
 * transparent image and then recolours what was drawn.
 */
#include "icon_image_provider.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace merdiva {

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype query = id.indexOf(QLatin1Char('?'));
    // Without a "?" the index is -1, for which left() returns the whole id.
    const QString name = id.left(query);
    const QUrlQuery options(query < 0 ? QString() : id.mid(query + 1));
    // A missing or unreadable colour gives an invalid QColor, and the icon then keeps its own
    // colours.
    const QColor color(options.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));

    // Icon names come from our own QML; anything else is refused, never read as a path.
    static const QRegularExpression validName(QStringLiteral("^[a-z0-9_]+$"));
    QSvgRenderer renderer;
    if (!validName.match(name).hasMatch() || !renderer.load(QStringLiteral(":/assets/icons/%1.svg").arg(name))) {
        qWarning("IconImageProvider: no icon named \"%s\"", qUtf8Printable(name));
        return {};
    }
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(48, 48);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    if (color.isValid()) {
        // SourceIn takes the colour from the fill and scales it by the alpha already drawn, so
        // smooth edges survive and empty pixels stay empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    painter.end();
    if (size != nullptr)
        *size = target;
    return image;
}

} // namespace merdiva
