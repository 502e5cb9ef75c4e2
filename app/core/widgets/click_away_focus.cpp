#include "core/widgets/click_away_focus.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace merdiva {

namespace {

// Whether a press at `scenePoint` takes the keyboard away from `focused`.
bool releases(const QQuickItem *focused, QPointF scenePoint)
{
    // Text fields (and only they) take the input method; a button or a list
    // that has the keyboard keeps it, as on every desktop.
    if (focused == nullptr || !focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
        return false;
    // The field's own box holds its suffix (the flag, the eye): a click there
    // is not outside.
    return !focused->contains(focused->mapFromScene(scenePoint));
}

} // namespace

ClickAwayFocus::ClickAwayFocus(QQuickWindow &window, QObject *owner)
    : QObject(owner)
    , m_window(window)
{
    m_window.installEventFilter(this);
}

void ClickAwayFocus::install(QQuickWindow &window, QObject *owner)
{
    new ClickAwayFocus(window, owner);
}

bool ClickAwayFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::MouseButtonPress) {
        QQuickItem *focused = m_window.activeFocusItem();
        if (releases(focused, static_cast<QMouseEvent *>(event)->scenePosition()))
            focused->setFocus(false, Qt::MouseFocusReason);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace merdiva
