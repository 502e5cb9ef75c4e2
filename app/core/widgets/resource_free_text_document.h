#pragma once

#include <QTextDocument>

namespace merdiva {

// A rich-text document that never loads anything: the images, backgrounds
// and style sheets its HTML names (by any address: the web, a local file, a
// resource or data: inline) stay empty, and a picture takes no room and
// draws nothing. For text from elsewhere that may only be looked at.
class ResourceFreeTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit ResourceFreeTextDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace merdiva
