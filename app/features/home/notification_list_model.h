#pragma once

#include "records/notification_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace merdiva {

// The rows of the notification page: title, time and the unread mark.
class NotificationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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
    [[nodiscard]] const std::vector<NotificationModel> &notifications() const { return m_notifications; }
    // The row of the first notification with `id`.
    [[nodiscard]] std::optional<int> rowOf(std::int64_t id) const;

    // The whole list at once, in one reset.
    void replace(std::vector<NotificationModel> notifications);
    // One record replaced in place.
    void replaceAt(int row, NotificationModel notification);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<NotificationModel> m_notifications;
};

} // namespace merdiva
