/*
 * Draws rich text from a text document and reports the links under the pointer. Setters that
 * affect the layout go through layOut(), which measures the document, sets the implicit size and
 * asks for a repaint. Pointer events are resolved through linkAt() against that same layout, so
 * painting and hit testing agree.
 */
#include "rich_text_label.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace merdiva {

RichTextLabel::RichTextLabel(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // As Text lays out rich text: no margin, design metrics, wrapping at
    // word boundaries or anywhere when a word is wider than the line.
    m_document.setDocumentMargin(0);
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

void RichTextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Must precede layOut(), which reads the document's text to find its direction.
    m_document.setHtml(text);
    layOut();
    Q_EMIT textChanged();
}

void RichTextLabel::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    layOut();
    Q_EMIT fontChanged();
}

void RichTextLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The colour enters only through the palette in paint(), so a repaint is enough.
    update();
    Q_EMIT colorChanged();
}

void RichTextLabel::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    layOut();
    Q_EMIT mirroredChanged();
}

QString RichTextLabel::linkAt(qreal x, qreal y) const
{
    // The document is painted at the item's origin, so item coordinates serve as document
    // coordinates.
    return m_document.documentLayout()->anchorAt(QPointF(x, y));
}

void RichTextLabel::paint(QPainter *painter)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_color);
    m_document.documentLayout()->draw(painter, context);
}

void RichTextLabel::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Lines wrap by width alone, and layOut() itself can change the height through the implicit
    // size.
    if (newGeometry.width() != oldGeometry.width())
        layOut();
}

void RichTextLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a press on a link is taken; any other goes to what lies beneath.
    m_pressedLink = linkAt(event->position().x(), event->position().y());
    // An ignored press also means that its release is not delivered here.
    event->setAccepted(!m_pressedLink.isEmpty());
}

void RichTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = linkAt(event->position().x(), event->position().y());
    // Pressing one link and releasing on another, or beside it, activates nothing.
    const bool sameLink = !link.isEmpty() && link == m_pressedLink;
    m_pressedLink.clear();
    if (sameLink)
        Q_EMIT linkActivated(link);
}

void RichTextLabel::mouseUngrabEvent()
{
    // Another item, such as a flickable, may take over the mouse, and no release follows then.
    m_pressedLink.clear();
}

void RichTextLabel::hoverMoveEvent(QHoverEvent *event)
{
    setHoveredLink(linkAt(event->position().x(), event->position().y()));
}

void RichTextLabel::hoverLeaveEvent(QHoverEvent *)
{
    setHoveredLink(QString());
}

void RichTextLabel::setHoveredLink(const QString &link)
{
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    if (link.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    Q_EMIT hoveredLinkChanged();
}

void RichTextLabel::layOut()
{
    m_document.setDefaultFont(m_font);
    // Text's rule: the layout's leading edge, turned back for a message
    // written right to left, because Qt aligns a right-to-left paragraph from
    // its own start.
    Qt::Alignment alignment = m_mirrored ? Qt::AlignRight : Qt::AlignLeft;
    // An unmirrored layout starts with AlignLeft, so right-to-left text flips it to AlignRight;
    // when mirrored, the same text ends with AlignLeft.
    if (m_document.toPlainText().isRightToLeft())
        alignment = alignment == Qt::AlignRight ? Qt::AlignLeft : Qt::AlignRight;
    QTextOption option;
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_document.setDefaultTextOption(option);

    // A width of -1 lifts the limit, so idealWidth() gives the unwrapped width. The real width is
    // set afterwards, because the height read below depends on the wrapping.
    m_document.setTextWidth(-1);
    const qreal naturalWidth = m_document.idealWidth();
    // An item without a width yet is laid out at its natural one.
    m_document.setTextWidth(width() > 0 ? width() : naturalWidth);
    setImplicitSize(naturalWidth, m_document.size().height());
    update();
}

} // namespace merdiva
