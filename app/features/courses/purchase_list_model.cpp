/*
 * Presents purchased courses as cards for a view, narrowed by a search text, with reading progress
 * fetched on demand. The purchases stay in one list, and a second list of indices into it says
 * which are shown; rows count along the second. A new filter or new purchases rebuild the indices
 * within a model reset. Progress is asked of a source when a card first needs it and then cached
 * by course id until it is refreshed or the purchases are replaced.
 */
#include "purchase_list_model.h"

#include "core/routes/navigator.h"
#include "core/utils/search_text.h"
#include "di/service_registry.h"

namespace merdiva {

int PurchaseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PurchaseListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A bundle purchase has no course of its own; its card shows the bundle.
    const PurchaseCourseModel &purchase = m_purchases[m_shown[std::size_t(index.row())]];
    const auto &course = purchase.webinar ? purchase.webinar : purchase.bundle;
    switch (role) {
    case TitleRole:
        return course && course->title ? QString::fromStdString(*course->title) : QString();
    case ImageRole:
        return course && course->image ? QString::fromStdString(*course->image) : QString();
    case ReadCountRole:
    case ReadableCountRole: {
        const auto progress = progressOf(purchase);
        // -1 tells the view that there is no progress, as with a bundle purchase, and differs from
        // a real count of 0.
        if (!progress)
            return -1;
        return role == ReadCountRole ? progress->read : progress->total;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PurchaseListModel::roleNames() const
{
    return { { TitleRole, "title" }, { ImageRole, "image" }, { ReadCountRole, "readCount" },
        { ReadableCountRole, "readableCount" } };
}

namespace {

QString titleOf(const PurchaseCourseModel &purchase)
{
    const auto &course = purchase.webinar ? purchase.webinar : purchase.bundle;
    return course && course->title ? QString::fromStdString(*course->title) : QString();
}

} // namespace

void PurchaseListModel::showMatching()
{
    const int before = count();
    const QString query = foldForSearch(m_filter);
    beginResetModel();
    m_shown.clear();
    for (std::size_t index = 0; index < m_purchases.size(); ++index) {
        // A filter that folds to nothing shows every purchase. Both sides are folded the same way,
        // so they compare alike.
        if (query.isEmpty() || matchesSearch(foldForSearch(titleOf(m_purchases[index])), query))
            m_shown.push_back(index);
    }
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void PurchaseListModel::replace(std::vector<PurchaseCourseModel> purchases)
{
    // Taken before the move, while the old size is still there. Going from 5 purchases to 6 with 2
    // cards shown both times still emits countChanged, once.
    const bool totalChanges = purchases.size() != m_purchases.size();
    m_purchases = std::move(purchases);
    // New purchases may be another student's.
    m_progress.clear();
    const int before = count();
    showMatching();
    // showMatching tells of a change of the cards shown only.
    if (totalChanges && count() == before)
        Q_EMIT countChanged();
}

void PurchaseListModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    showMatching();
    Q_EMIT filterChanged();
}

std::optional<HiveServices::CourseProgress> PurchaseListModel::progressOf(const PurchaseCourseModel &purchase) const
{
    if (!m_progressSource || !purchase.webinar || !purchase.webinar->id)
        return std::nullopt;
    const std::int64_t course = *purchase.webinar->id;
    auto known = m_progress.find(course);
    // The source is asked once per course; the roles for read and total counts then share the
    // answer.
    if (known == m_progress.end())
        known = m_progress.emplace(course, m_progressSource(course)).first;
    return known->second;
}

void PurchaseListModel::refreshProgress()
{
    m_progress.clear();
    // Views read the roles again, which refills the cache through progressOf. Without cards the
    // last index would be row -1, hence the check.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), { ReadCountRole, ReadableCountRole });
}

void PurchaseListModel::openCourse(int row) const
{
    if (row < 0 || row >= count())
        qFatal("PurchaseListModel: no card at row %d", row);
    // `row` is a place among the shown cards: with m_shown {1, 4}, row 1 opens m_purchases[4].
    const PurchaseCourseModel &purchase = m_purchases[m_shown[std::size_t(row)]];
    registry().find<Navigator>().push(kCourseRoute, QVariant::fromValue(purchase));
}

} // namespace merdiva
