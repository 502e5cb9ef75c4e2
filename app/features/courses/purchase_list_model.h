#pragma once

#include "records/purchase_course_model.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_DECLARE_METATYPE(merdiva::PurchaseCourseModel)

namespace merdiva {

// The course cards of a grid: one purchase each, showing its course's title
// and picture. A card's click opens the course's content.
class PurchaseListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ImageRole,
    };

    static inline const QString kCourseRoute = QStringLiteral("/dektop-course-videos");

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_purchases.size()); }
    [[nodiscard]] const std::vector<PurchaseCourseModel> &purchases() const { return m_purchases; }
    // The whole list at once, in one reset.
    void replace(std::vector<PurchaseCourseModel> purchases);

    // Opens the course content route with the card's purchase as its argument.
    Q_INVOKABLE void openCourse(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<PurchaseCourseModel> m_purchases;
};

} // namespace merdiva
