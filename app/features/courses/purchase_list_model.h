#pragma once

#include "core/services/hive_services.h"
#include "records/purchase_course_model.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(merdiva::PurchaseCourseModel)

namespace merdiva {

// The course cards of a grid: one purchase each, showing its course's title
// and picture, and how much of it is read where that is known. A card's
// click opens the course's content. The cards shown are those whose title
// holds the filter (see foldForSearch).
class PurchaseListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
    // The cards shown.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Every purchase, shown or not.
    Q_PROPERTY(int total READ total NOTIFY countChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ImageRole,
        // -1 while unknown (a course never opened), else the figures of its content.
        ReadCountRole,
        ReadableCountRole,
    };

    // How much of a course (by id) is read; nothing when not known.
    using ProgressSource = std::function<std::optional<HiveServices::CourseProgress>(std::int64_t courseId)>;

    static inline const QString kCourseRoute = QStringLiteral("/dektop-course-videos");

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_shown.size()); }
    [[nodiscard]] int total() const { return int(m_purchases.size()); }
    [[nodiscard]] const std::vector<PurchaseCourseModel> &purchases() const { return m_purchases; }
    // The whole list at once, in one reset.
    void replace(std::vector<PurchaseCourseModel> purchases);
    [[nodiscard]] QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    void setProgressSource(ProgressSource source) { m_progressSource = std::move(source); }
    // The progress was recorded anew: every card reads it again.
    void refreshProgress();

    // Opens the course content route with the purchase of the card at `row`
    // (of the cards shown) as its argument.
    Q_INVOKABLE void openCourse(int row) const;

Q_SIGNALS:
    void countChanged();
    void filterChanged();

private:
    void showMatching();
    [[nodiscard]] std::optional<HiveServices::CourseProgress> progressOf(const PurchaseCourseModel &purchase) const;

    std::vector<PurchaseCourseModel> m_purchases;
    // Indices into m_purchases of the cards shown, in order.
    std::vector<std::size_t> m_shown;
    QString m_filter;
    ProgressSource m_progressSource;
    // The figures read for each course since the last refresh: a card's
    // roles are asked for at every redraw, the store need not be.
    mutable std::map<std::int64_t, std::optional<HiveServices::CourseProgress>> m_progress;
};

} // namespace merdiva
