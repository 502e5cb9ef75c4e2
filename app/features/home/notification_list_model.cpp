/*
 * Serves the notifications as list rows and keeps the unread badge in step with them. The unread
 * count is recounted from the entries whenever it is needed, so the changing methods compare it
 * before and after to decide whether to signal. Rows stand in the order in which replace received
 * them.
 */
#include "notification_list_model.h"

#include "core/services/translations.h"
#include "core/utils/date_format.h"

#include <QLocale>

#include <algorithm>

namespace merdiva {

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, being a row itself, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NotificationModel &notification = m_notifications[std::size_t(index.row())];
    switch (role) {
    case TitleRole:
        return notification.title ? QString::fromStdString(*notification.title) : QString();
    case TimeRole:
        // A missing creation time counts as 0; a value of 5 is passed on as 5000.
        return timeStampToDateHour(notification.createdAt.value_or(0) * 1000);
    case UnreadRole:
        return notification.status == "unread";
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return { { TitleRole, "title" }, { TimeRole, "time" }, { UnreadRole, "unread" } };
}

int NotificationListModel::unreadCount() const
{
    return int(std::count_if(m_notifications.begin(), m_notifications.end(),
        [](const NotificationModel &notification) { return notification.status == "unread"; }));
}

QString NotificationListModel::unreadBadge() const
{
    const int unread = unreadCount();
    if (unread == 0)
        return {};
    const QLocale locale(currentLanguage());
    // The limit itself is still shown as a plain number; from one above it, the limit with a plus
    // sign is shown.
    if (unread > kMostUnreadShown)
        return locale.toString(kMostUnreadShown) + QLatin1Char('+');
    return locale.toString(unread);
}

void NotificationListModel::refreshLanguage()
{
    // An empty list has no first or last index to report. The badge is signalled either way, since
    // its digits follow the language.
    if (!m_notifications.empty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { TimeRole });
    Q_EMIT unreadCountChanged();
}

std::optional<int> NotificationListModel::rowOf(std::int64_t id) const
{
    // The first match wins, and an entry without an id matches none.
    for (std::size_t row = 0; row < m_notifications.size(); ++row)
        if (m_notifications[row].id == id)
            return int(row);
    return std::nullopt;
}

void NotificationListModel::replace(std::vector<NotificationModel> notifications)
{
    // Both old figures are taken before the move below overwrites the list they come from.
    const bool countChanges = notifications.size() != m_notifications.size();
    const int unreadBefore = unreadCount();
    beginResetModel();
    m_notifications = std::move(notifications);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
    if (unreadCount() != unreadBefore)
        Q_EMIT unreadCountChanged();
}

void NotificationListModel::replaceAt(int row, NotificationModel notification)
{
    const int unreadBefore = unreadCount();
    // The row must exist: at() throws std::out_of_range for one beyond the end.
    m_notifications.at(std::size_t(row)) = std::move(notification);
    Q_EMIT dataChanged(index(row), index(row));
    if (unreadCount() != unreadBefore)
        Q_EMIT unreadCountChanged();
}

} // namespace merdiva
