#pragma once

#include "resource_free_text_document.h"

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace merdiva {

// Rich text from the server shown as Text { textFormat: Text.RichText } shows
// it (formatting, wrapping to the width, a height that follows the text,
// links to click), but over a document that loads nothing, so no picture,
// background or style sheet it names is ever fetched or read.
class RichTextLabel : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The layout around runs right to left (LayoutMirroring): the text then
    // starts at the right edge.
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)

public:
    explicit RichTextLabel(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QString plainText() const { return m_document.toPlainText(); }
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    [[nodiscard]] QString hoveredLink() const { return m_hoveredLink; }

    // The link at a point of the item, or "".
    Q_INVOKABLE QString linkAt(qreal x, qreal y) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void mirroredChanged();
    void hoveredLinkChanged();
    void linkActivated(const QString &link);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    void layOut();
    void setHoveredLink(const QString &link);

    ResourceFreeTextDocument m_document;
    QString m_text;
    QFont m_font;
    QColor m_color { Qt::black };
    bool m_mirrored = false;
    QString m_hoveredLink;
    QString m_pressedLink;
};

} // namespace merdiva
