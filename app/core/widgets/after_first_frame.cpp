/*
 * Registers one callback with the first window the item enters; when it runs, the flag is raised
 * and announced.
 */
#include "after_first_frame.h"

#include "di/frame_scheduler.h"

#include <QPointer>
#include <QQuickWindow>

namespace merdiva {

AfterFirstFrame::AfterFirstFrame(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void AfterFirstFrame::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || data.window == nullptr || m_reached || m_waiting)
        return;
    m_waiting = true;
    // The item may be destroyed before the callback runs, hence the guarded pointer.
    afterFramesOf(data.window)([self = QPointer(this)] {
        if (self.isNull())
            return;
        self->m_reached = true;
        emit self->reachedChanged();
    });
}

} // namespace merdiva
