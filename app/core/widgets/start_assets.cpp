#include "start_assets.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutex>
#include <QResource>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace merdiva::StartAssets {

namespace {

const char *const kFonts[]
    = { "Cairo_400Regular", "Cairo_500Medium", "Cairo_600SemiBold", "Cairo_700Bold", "Cairo_800ExtraBold" };
const QString kLogoPath = QStringLiteral(":/assets/images/app_logo.png");

// In the format the scene graph uploads, so the picture cache shares this
// copy rather than converting it into a second one. Read as the PNG it is,
// by Qt's own reader: left to guess, the reader loads every image-format
// plug-in (and libraries such as libjpeg) before the first frame.
QImage readLogo()
{
    QImageReader reader(kLogoPath, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A font of the module's, registered from the module's own bytes (fonts are
// stored unpacked: they gain too little from packing): from a path, Qt keeps
// a copy of the file for the registration and reads another for each face it
// opens.
int registerFont(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(path);
    // The module is never unloaded, so its bytes outlive the registration.
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
}

// The fonts that could not be registered.
QStringList registerFonts()
{
    QStringList failed;
    for (const char *font : kFonts) {
        const QString path = QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(font));
        if (registerFont(path) < 0)
            failed.append(path);
    }
    return failed;
}

struct Loading
{
    QFuture<QStringList> fonts;
    QFuture<QImage> logo;
};

QMutex mutex;
std::optional<Loading> loading;
bool fontsInstalled = false;

} // namespace

void beginLoading()
{
    QMutexLocker lock(&mutex);
    if (loading)
        return;
    loading = Loading {
        QtConcurrent::run(registerFonts),
        QtConcurrent::run(readLogo),
    };
}

void finishLoading()
{
    QMutexLocker lock(&mutex);
    if (!loading)
        return;
    loading->fonts.waitForFinished();
    loading->logo.waitForFinished();
}

void installFonts()
{
    QStringList failed;
    {
        QMutexLocker lock(&mutex);
        if (fontsInstalled)
            return;
        // Set under the lock, before the wait, so a repeated call returns early.
        fontsInstalled = true;
        failed = loading ? loading->fonts.result() : registerFonts();
    }
    // The fonts are built into the module: missing ones are a broken build.
    if (!failed.isEmpty())
        qFatal("App: the fonts %s cannot be loaded", qUtf8Printable(failed.join(QStringLiteral(", "))));
    QGuiApplication::setFont(QFont(QStringLiteral("Cairo")));
}

QImage logo()
{
    QMutexLocker lock(&mutex);
    if (!loading || !loading->logo.isValid())
        return readLogo();
    // Handed over once: the picture cache holds it from then on, and a
    // later start screen reads it again.
    const QImage image = loading->logo.result();
    loading->logo = QFuture<QImage>();
    return image;
}

} // namespace merdiva::StartAssets

namespace merdiva {

StartImageProvider::StartImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage StartImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    const QImage image = id == QLatin1String("logo") ? StartAssets::logo() : QImage();
    // QQuickImageProvider wants the original size here; an unknown id yields a null image with an
    // invalid size.
    if (size != nullptr)
        *size = image.size();
    return image;
}

} // namespace merdiva
