/*
 * Shows purchases as cards with a title and a picture, and opens the content route for the one
 * clicked. The cards change only through replace(), which swaps the whole list, and a row number
 * is the purchase's place in that list.
 */
#include "purchase_list_model.h"

#include "core/routes/navigator.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"

namespace merdiva {

int PurchaseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PurchaseListModel::data(const QModelIndex &index, int role) const
{
    // Also turns away indexes of another model and rows past the end, so the access by row below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A bundle purchase has no course of its own; its card shows the bundle.
    const PurchaseCourseModel &purchase = m_purchases[std::size_t(index.row())];
    // The webinar wins when both are set; with neither, title and picture are empty strings.
    const auto &course = purchase.webinar ? purchase.webinar : purchase.bundle;
    switch (role) {
    case TitleRole:
        return course && course->title ? QString::fromStdString(*course->title) : QString();
    case ImageRole:
        return course && course->image ? QString::fromStdString(*course->image) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> PurchaseListModel::roleNames() const
{
    return { { TitleRole, "title" }, { ImageRole, "image" } };
}

void PurchaseListModel::replace(std::vector<PurchaseCourseModel> purchases)
{
    // Compared before the move empties the argument. Replacing three purchases with three others
    // resets the rows but sends no countChanged.
    const bool countChanges = purchases.size() != m_purchases.size();
    beginResetModel();
    m_purchases = std::move(purchases);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void PurchaseListModel::openCourse(int row) const
{
    // A row outside the list is a programming error and ends the program.
    if (row < 0 || row >= count())
        qFatal("PurchaseListModel: no card at row %d", row);
    const PurchaseCourseModel &purchase = m_purchases[std::size_t(row)];
    auto &navigator = registry().find<Navigator>();
    // The content screen comes with the course player; until its route
    // exists a click is only noted.
    if (!navigator.hasRoute(kCourseRoute)) {
        devLog(QStringLiteral("Course card clicked (course %1); the route %2 is not available yet")
                   .arg(purchase.webinar && purchase.webinar->id ? QString::number(*purchase.webinar->id)
                                                                 : QStringLiteral("none"),
                       kCourseRoute));
        return;
    }
    // The variant holds its own copy of the purchase, so a later replace() does not change what
    // the route received.
    navigator.push(kCourseRoute, QVariant::fromValue(purchase));
}

} // namespace merdiva
