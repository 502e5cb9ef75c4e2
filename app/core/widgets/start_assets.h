#pragma once

#include <QImage>
#include <QQuickImageProvider>

namespace merdiva {

// What the start screen needs that takes long to read: the application fonts
// and the logo. They are read on a worker thread from the moment the module
// starts, while the services start on the main thread; each is waited for
// where it is first needed. Without beginLoading() (tests), they are read
// there and then.
namespace StartAssets {

void beginLoading();

// Waits for the reading begun, if any: the fonts must not be registered while
// the application object is being taken down.
void finishLoading();

// Registers the fonts (once) and makes Cairo the application's font.
void installFonts();

// The logo, decoded; empty when it cannot be read. The copy read beforehand
// goes to the first caller; later calls read the file again.
QImage logo();

} // namespace StartAssets

// Serves the start assets' pictures, as "image://start/logo".
class StartImageProvider : public QQuickImageProvider
{
public:
    StartImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace merdiva
