#pragma once

#include <QQuickImageProvider>

namespace merdiva {

// Serves the vendored SVG icons tinted in any colour, as
// "image://icon/<name>?color=<#rrggbb or #aarrggbb>". Tinting on the CPU keeps
// icons right in the software scene graph too, where shader effects draw nothing.
class IconImageProvider : public QQuickImageProvider
{
public:
    IconImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace merdiva
