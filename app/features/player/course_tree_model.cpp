/*
 * Flattens a course's chapters and items into the list of rows a view shows, and keeps that list
 * in step as branches open and close. The rows point into the chapter records, which the model
 * refers to but does not own, so after the records are replaced rebuild() must run before the rows
 * are read again. rebuild() walks the whole course, while toggleExpanded() changes only the rows
 * below the toggled one; both collect rows through the same append functions. The selection is
 * kept as an id, not a row number, so it survives rows moving.
 */
#include "course_tree_model.h"

#include "core/services/translations.h"

#include <iterator>

namespace merdiva {

namespace {

QString kindName(CourseTreeModel::Kind kind)
{
    switch (kind) {
    case CourseTreeModel::Kind::Chapter:
        return QStringLiteral("chapter");
    case CourseTreeModel::Kind::Group:
        return QStringLiteral("group");
    case CourseTreeModel::Kind::EmptyGroup:
        return QStringLiteral("emptyGroup");
    case CourseTreeModel::Kind::Lesson:
        break;
    }
    return QStringLiteral("lesson");
}

int levelOf(int depth)
{
    return depth + 1; // chapters (-1) at 0, their entries at 1, ...
}

} // namespace

CourseTreeModel::Kind kindOfItem(const ContentItem &item)
{
    // The type decides first: an item of another type is a lesson even if it has sub_items, and
    // those then get no rows.
    if (item.type != "text_lesson")
        return CourseTreeModel::Kind::Lesson;
    return item.sub_items.empty() ? CourseTreeModel::Kind::EmptyGroup : CourseTreeModel::Kind::Group;
}

CourseTreeModel::CourseTreeModel(std::vector<ContentModel> &chapters, QObject *parent)
    : QAbstractListModel(parent)
    , m_chapters(chapters)
{
}

int CourseTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CourseTreeModel::data(const QModelIndex &index, int role) const
{
    // This refuses an invalid index, one of another model and one out of range, which is what
    // allows the unchecked m_rows access below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    const ContentModel &chapter = m_chapters[std::size_t(row.chapter)];
    const ContentItem *item = row.item;
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case TitleRole: {
        // Only an absent title gets a fallback; a title that is present but empty is shown as it
        // is.
        const std::optional<std::string> &title = item != nullptr ? item->title : chapter.title;
        if (title)
            return QString::fromStdString(*title);
        if (item == nullptr)
            return QStringLiteral("Untitled Chapter");
        return row.kind == Kind::Lesson ? QStringLiteral("Untitled Lesson")
                                        : translate(QStringLiteral("untitledLessonGroup"));
    }
    case DepthRole:
        return row.depth;
    case ExpandedRole:
        return item != nullptr ? item->isOpen : chapter.isExpanded;
    case ItemIdRole:
        return item != nullptr && item->id ? QVariant::fromValue(qint64(*item->id)) : QVariant();
    case IsPdfRole:
        return item != nullptr && item->file_type == "pdf";
    case HasBadgeRole:
        return item != nullptr && hasReadBadge(*item);
    case IsReadRole:
        return item != nullptr && item->auth_has_read;
    case IsSelectedRole:
        // Two empty optionals compare equal, so without the m_selectedId check every lesson
        // lacking an id would look selected while nothing is.
        return row.kind == Kind::Lesson && m_selectedId && item->id == m_selectedId;
    case LastInChapterRole:
        return isLastInChapter(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> CourseTreeModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { TitleRole, "title" },
        { DepthRole, "depth" },
        { ExpandedRole, "expanded" },
        { ItemIdRole, "itemId" },
        { IsPdfRole, "isPdf" },
        { HasBadgeRole, "hasBadge" },
        { IsReadRole, "isRead" },
        { IsSelectedRole, "isSelected" },
        { LastInChapterRole, "lastInChapter" },
    };
}

// Walks depth first, so a group's entries directly follow it: an open group at depth 0 with two
// lessons gives depths 0, 1, 1. A closed group keeps the open flags inside it, and reopening it
// shows its inner groups as they were. The rows take the addresses of the items, so `items` must
// not be resized while rows refer to it.
void CourseTreeModel::appendItemRows(std::vector<Row> &rows, int chapter, std::vector<ContentItem> &items, int depth)
{
    for (ContentItem &item : items) {
        const Kind kind = kindOfItem(item);
        rows.push_back({ .kind = kind, .chapter = chapter, .item = &item, .depth = depth });
        if (kind == Kind::Group && item.isOpen)
            appendItemRows(rows, chapter, item.sub_items, depth + 1);
    }
}

void CourseTreeModel::appendChapterRows(std::vector<Row> &rows, int chapter)
{
    ContentModel &model = m_chapters[std::size_t(chapter)];
    if (model.isExpanded && model.items)
        appendItemRows(rows, chapter, *model.items, 0);
}

void CourseTreeModel::rebuild()
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    for (int chapter = 0; chapter < int(m_chapters.size()); ++chapter) {
        m_rows.push_back({ .kind = Kind::Chapter, .chapter = chapter, .item = nullptr, .depth = -1 });
        appendChapterRows(m_rows, chapter);
    }
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

// Relies on the depth-first order, in which a row's descendants are the unbroken run of deeper
// rows after it. With depths -1, 0, 1, 1, 0, row 1 is at level 1; rows 2 and 3 are at level 2, row
// 4 ends the run, and 4 - 1 - 1 gives 2.
int CourseTreeModel::descendantCount(int row) const
{
    const int level = levelOf(m_rows[std::size_t(row)].depth);
    int end = row + 1;
    while (end < count() && levelOf(m_rows[std::size_t(end)].depth) > level)
        ++end;
    return end - row - 1;
}

bool CourseTreeModel::isLastInChapter(int row) const
{
    // The end of the list is tested first, so the next row is read only when there is one.
    return row + 1 == count() || m_rows[std::size_t(row) + 1].kind == Kind::Chapter;
}

void CourseTreeModel::toggleExpanded(int row)
{
    if (row < 0 || row >= count())
        qFatal("CourseTreeModel: no row %d", row);
    // `target` refers into m_rows, so it must not be used after the insert below, which may move
    // the rows in memory. `flag` refers into the records and is not affected.
    const Row &target = m_rows[std::size_t(row)];
    if (target.kind != Kind::Chapter && target.kind != Kind::Group)
        return;
    bool &flag = target.item != nullptr ? target.item->isOpen : m_chapters[std::size_t(target.chapter)].isExpanded;
    // The row that closed the chapter's card before the change, and after it.
    const int oldLast = row + descendantCount(row);
    if (flag) {
        const int removed = descendantCount(row);
        flag = false;
        // Qt needs a range of at least one row here; a chapter or group with nothing below it only
        // changes its flag.
        if (removed > 0) {
            beginRemoveRows({}, row + 1, row + removed);
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + row + 1 + removed);
            endRemoveRows();
        }
    } else {
        // Set before the rows are collected, because appendChapterRows() adds nothing for a
        // chapter that is not expanded.
        flag = true;
        // Collected apart from m_rows, since beginInsertRows() must announce the number of new
        // rows before the list changes.
        std::vector<Row> added;
        if (target.item != nullptr)
            appendItemRows(added, target.chapter, target.item->sub_items, target.depth + 1);
        else
            appendChapterRows(added, target.chapter);
        if (!added.empty()) {
            beginInsertRows({}, row + 1, row + int(added.size()));
            m_rows.insert(
                m_rows.begin() + row + 1, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            endInsertRows();
        }
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, { ExpandedRole, LastInChapterRole });
    // Which row closes the card can move when a chapter's last group opens or closes.
    const int newLast = row + descendantCount(row);
    // If a chapter's last group is row 4 with three lessons, closing it moves the closing row from
    // 7 to 4. Row 7 may then lie past the end, hence the bound; the toggled row itself was
    // announced above.
    for (const int edge : { oldLast, newLast }) {
        if (edge != row && edge < count())
            Q_EMIT dataChanged(index(edge), index(edge), { LastInChapterRole });
    }
    if (oldLast != newLast)
        Q_EMIT countChanged();
}

ContentItem *CourseTreeModel::itemAt(int row) const
{
    if (row < 0 || row >= count())
        qFatal("CourseTreeModel: no row %d", row);
    return m_rows[std::size_t(row)].item;
}

CourseTreeModel::Kind CourseTreeModel::kindAt(int row) const
{
    if (row < 0 || row >= count())
        qFatal("CourseTreeModel: no row %d", row);
    return m_rows[std::size_t(row)].kind;
}

// Compares addresses, not ids, because ids may repeat. Chapter rows hold a null item, so a null
// argument would match the first chapter.
std::optional<int> CourseTreeModel::rowOf(const ContentItem *item) const
{
    for (int row = 0; row < count(); ++row) {
        if (m_rows[std::size_t(row)].item == item)
            return row;
    }
    return std::nullopt;
}

void CourseTreeModel::setSelectedId(std::optional<std::int64_t> id)
{
    if (m_selectedId == id)
        return;
    const std::optional<std::int64_t> previous = m_selectedId;
    // Stored before the signals go out, because views answer them by calling data(), which reads
    // it.
    m_selectedId = id;
    for (const auto &changed : { previous, id }) {
        if (!changed)
            continue;
        // Ids need not be unique: every row showing the id follows.
        for (int row = 0; row < count(); ++row) {
            const ContentItem *item = m_rows[std::size_t(row)].item;
            if (item != nullptr && item->id == changed)
                Q_EMIT dataChanged(index(row), index(row), { IsSelectedRole });
        }
    }
}

void CourseTreeModel::itemChanged(int row)
{
    Q_EMIT dataChanged(index(row), index(row), { IsReadRole });
}

int CourseTreeModel::selectedRow() const
{
    for (int row = 0; row < count(); ++row) {
        const Row &shown = m_rows[std::size_t(row)];
        if (shown.kind == Kind::Lesson && m_selectedId && shown.item->id == m_selectedId)
            return row;
    }
    return -1;
}

// `step` must not be 0, or the loop would never leave an empty group. For a lesson, an empty group
// and a lesson, row 0 with +1 skips row 1 and gives 2; from row 2 the loop runs off the end and 2
// comes back.
int CourseTreeModel::nextFocusableRow(int row, int step) const
{
    for (int next = row + step; next >= 0 && next < count(); next += step) {
        if (m_rows[std::size_t(next)].kind != Kind::EmptyGroup)
            return next;
    }
    return row;
}

bool hasReadBadge(const ContentItem &item)
{
    // A missing `can` or a missing `view` counts as not allowed.
    return kindOfItem(item) == CourseTreeModel::Kind::Lesson && item.can && item.can->view.value_or(false);
}

} // namespace merdiva
