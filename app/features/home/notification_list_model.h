#pragma once

#include "records/notification_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace merdiva {

// The rows of the notification page: title, time and the unread mark; and the
// number of unread ones for the page's tab.
class NotificationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    // The unread count as the tab shows it, in the interface language's
    // digits: empty with none, "99+" past 99.
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY unreadCountChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TimeRole,
        UnreadRole,
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_notifications.size()); }
    [[nodiscard]] int unreadCount() const;
    [[nodiscard]] QString unreadBadge() const;
    static constexpr int kMostUnreadShown = 99;
    [[nodiscard]] const std::vector<NotificationModel> &notifications() const { return m_notifications; }
    // The row of the first notification with `id`.
    [[nodiscard]] std::optional<int> rowOf(std::int64_t id) const;

    // The whole list at once, in one reset.
    void replace(std::vector<NotificationModel> notifications);
    // One record replaced in place.
    void replaceAt(int row, NotificationModel notification);
    // The interface language changed: the times and the badge are shown anew.
    void refreshLanguage();

Q_SIGNALS:
    void countChanged();
    void unreadCountChanged();

private:
    std::vector<NotificationModel> m_notifications;
};

} // namespace merdiva
