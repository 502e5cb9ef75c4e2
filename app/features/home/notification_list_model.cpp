/*
 * Serves a vector of notification records to a view, one row per record in the vector's order, and
 * works out the shown values on each data call. The records change only through the two replace
 * methods, which tell the views.
 */
#include "notification_list_model.h"

#include "core/utils/date_format.h"

namespace merdiva {

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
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

std::optional<int> NotificationListModel::rowOf(std::int64_t id) const
{
    for (std::size_t row = 0; row < m_notifications.size(); ++row)
        if (m_notifications[row].id == id)
            return int(row);
    return std::nullopt;
}

void NotificationListModel::replace(std::vector<NotificationModel> notifications)
{
    // Compared before the move, while the old size is still known. A new list of the same length
    // resets the rows without countChanged.
    const bool countChanges = notifications.size() != m_notifications.size();
    beginResetModel();
    m_notifications = std::move(notifications);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void NotificationListModel::replaceAt(int row, NotificationModel notification)
{
    // at() throws for a row outside the list, a negative one included since the cast makes it
    // huge, so no signal goes out for it.
    m_notifications.at(std::size_t(row)) = std::move(notification);
    Q_EMIT dataChanged(index(row), index(row));
}

} // namespace merdiva
