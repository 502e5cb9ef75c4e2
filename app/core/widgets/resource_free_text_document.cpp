#include "resource_free_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QTextObjectInterface>

namespace merdiva {

namespace {

// Stands in for Qt's picture handler, which asks the document for the image
// and, finding none, looks for local files and draws a placeholder.
class AbsentPicture : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return {}; }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override { }
};

} // namespace

ResourceFreeTextDocument::ResourceFreeTextDocument(QObject *parent)
    : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    // Asked when loadResource() finds nothing; the application-wide provider
    // would be asked otherwise.
    setResourceProvider([](const QUrl &) { return QVariant(); });
    documentLayout()->registerHandler(QTextFormat::ImageObject, new AbsentPicture(this));
}

QVariant ResourceFreeTextDocument::loadResource(int, const QUrl &)
{
    return {};
}

} // namespace merdiva

#include "resource_free_text_document.moc"
