/*
 * Flattens chapters and their nested items into numbered nodes and shows the visible ones as list
 * rows. reset() numbers the nodes depth first, so a key is an index into m_nodes, and a node's
 * descendants fill the keys from key + 1 up to, but not including, its end. Open flags and search
 * results sit in arrays with the same index, while m_rows holds the shown keys in rising order.
 * Nodes point into the chapters' item vectors, so reset() must run again whenever those are
 * restructured, and keys taken before it no longer hold.
 */
#include "course_tree_model.h"

#include "core/services/translations.h"
#include "core/utils/search_text.h"

#include <algorithm>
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

// Empty groups are left out, so they are never expanded and toggling them does nothing.
bool opens(CourseTreeModel::Kind kind)
{
    return kind == CourseTreeModel::Kind::Chapter || kind == CourseTreeModel::Kind::Group;
}

} // namespace

// Only the type "text_lesson" makes a group. An item of another type is a lesson even if it has
// sub-items, and those then get no nodes.
CourseTreeModel::Kind kindOfItem(const ContentItem &item)
{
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Key key = m_rows[std::size_t(index.row())];
    const Node &row = node(key);
    const ContentModel &chapter = m_chapters[std::size_t(row.chapter)];
    const ContentItem *item = row.item;
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case TitleRole: {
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
        return isExpanded(key);
    case ItemIdRole:
        return item != nullptr && item->id ? QVariant::fromValue(qint64(*item->id)) : QVariant();
    case IsPdfRole:
        return item != nullptr && item->file_type == "pdf";
    case HasBadgeRole:
        return item != nullptr && hasReadBadge(*item);
    case IsReadRole:
        return item != nullptr && item->auth_has_read;
    case IsSelectedRole:
        // The selection is tested first because two empty optionals compare equal: without it,
        // lessons that have no id would show as selected when nothing is.
        return row.kind == Kind::Lesson && m_selectedId && item->id == m_selectedId;
    case LastInChapterRole:
        return isLastInChapter(index.row());
    case KeyRole:
        return key;
    case MatchRole:
        // m_matches is empty outside a search, so filtering() has to be asked before it is
        // indexed.
        return filtering() && m_matches[std::size_t(key)] != 0;
    case UnavailableRole:
        return row.kind == Kind::Lesson && m_unavailable && m_unavailable(*item);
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
        { KeyRole, "key" },
        { MatchRole, "isMatch" },
        { UnavailableRole, "unavailable" },
    };
}

const CourseTreeModel::Node &CourseTreeModel::node(Key key) const
{
    if (key < 0 || key >= Key(m_nodes.size()))
        qFatal("CourseTreeModel: no item %d", key);
    return m_nodes[std::size_t(key)];
}

// Numbers parents before children. For a chapter with a group of two lessons followed by a single
// lesson, the keys are chapter 0, group 1, lessons 2 and 3, lesson 4; the ends are 5 for the
// chapter, 4 for the group, and key + 1 for each lesson.
void CourseTreeModel::appendItemNodes(int chapter, std::vector<ContentItem> &items, int depth, Key parent)
{
    for (ContentItem &item : items) {
        const Key key = Key(m_nodes.size());
        const Kind kind = kindOfItem(item);
        m_nodes.push_back({ .kind = kind, .chapter = chapter, .item = &item, .depth = depth, .parent = parent });
        // Only a group shows entries; those of anything else are not part of the tree.
        if (kind == Kind::Group)
            appendItemNodes(chapter, item.sub_items, depth + 1, key);
        // Looked up by key again, since the recursive call may have grown m_nodes and moved its
        // elements.
        m_nodes[std::size_t(key)].end = Key(m_nodes.size());
    }
}

void CourseTreeModel::reset()
{
    m_nodes.clear();
    for (int chapter = 0; chapter < int(m_chapters.size()); ++chapter) {
        const Key key = Key(m_nodes.size());
        m_nodes.push_back({ .kind = Kind::Chapter, .chapter = chapter });
        if (auto &items = m_chapters[std::size_t(chapter)].items)
            appendItemNodes(chapter, *items, 0, key);
        m_nodes[std::size_t(key)].end = Key(m_nodes.size());
    }
    // All branches start closed after a reset, because the old flags belong to keys that may now
    // mean other items.
    m_open.assign(m_nodes.size(), 0);
    // applyFilter() folds titles again only when the sizes differ, so a new tree with as many
    // nodes as the old one would otherwise be searched by the old titles.
    m_foldedTitles.clear();
    applyFilter();
    rebuildRows();
}

// Collects the visible keys in [from, to). Jumping to a node's end skips its whole subtree, while
// key + 1 steps into it. With chapter 0 open, group 1 closed over lessons 2 and 3, and lesson 4
// after it, the rows are 0, 1, 4. During a search, a subtree without a match is skipped along with
// its head.
void CourseTreeModel::appendRows(std::vector<Key> &rows, Key from, Key to) const
{
    for (Key key = from; key < to;) {
        const Node &shown = m_nodes[std::size_t(key)];
        if (filtering() && m_holdsMatch[std::size_t(key)] == 0) {
            key = shown.end;
            continue;
        }
        rows.push_back(key);
        key = isExpanded(key) ? key + 1 : shown.end;
    }
}

void CourseTreeModel::rebuildRows()
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    appendRows(m_rows, 0, Key(m_nodes.size()));
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void CourseTreeModel::applyFilter()
{
    m_matches.clear();
    m_holdsMatch.clear();
    m_searchOpen.clear();
    m_matchCount = 0;
    if (!filtering())
        return;
    // Folding is done once per tree, at the first search, and reused for later changes of the
    // text. Chapters, groups and untitled lessons keep an empty string.
    if (m_foldedTitles.size() != m_nodes.size()) {
        m_foldedTitles.assign(m_nodes.size(), QString());
        for (std::size_t key = 0; key < m_nodes.size(); ++key) {
            const Node &each = m_nodes[key];
            if (each.kind == Kind::Lesson && each.item->title)
                m_foldedTitles[key] = foldForSearch(QString::fromStdString(*each.item->title));
        }
    }
    m_matches.assign(m_nodes.size(), 0);
    m_holdsMatch.assign(m_nodes.size(), 0);
    // Children come after their parents, so one pass backwards carries every
    // match up to the chapter.
    for (auto key = Key(m_nodes.size()) - 1; key >= 0; --key) {
        const Node &each = m_nodes[std::size_t(key)];
        if (each.kind == Kind::Lesson && matchesSearch(m_foldedTitles[std::size_t(key)], m_foldedFilter)) {
            m_matches[std::size_t(key)] = 1;
            m_holdsMatch[std::size_t(key)] = 1;
            ++m_matchCount;
        }
        if (m_holdsMatch[std::size_t(key)] != 0 && each.parent >= 0)
            m_holdsMatch[std::size_t(each.parent)] = 1;
    }
    // A search starts with every branch that holds a match open. Toggling during the search
    // changes this copy only, so m_open still has the earlier layout when the search ends.
    m_searchOpen = m_holdsMatch;
}

void CourseTreeModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    const QString folded = foldForSearch(filter);
    // A text that folds to the same search, for example one differing only in what folding drops,
    // leaves the rows alone, though filterChanged is still sent for the new text.
    if (folded != m_foldedFilter) {
        // What the student chose during the search stays in sight after it.
        if (folded.isEmpty())
            openAbove(selectedKey());
        m_foldedFilter = folded;
        applyFilter();
        rebuildRows();
    }
    Q_EMIT filterChanged();
}

// Opens the ancestors of the key but not the key itself, and tells whether any flag changed. No
// key gives false. During a search both sets of flags are written, so the item stays reachable
// once the search is over.
bool CourseTreeModel::openAbove(std::optional<Key> key)
{
    bool opened = false;
    for (Key above = key ? node(*key).parent : -1; above >= 0; above = m_nodes[std::size_t(above)].parent) {
        opened = opened || m_open[std::size_t(above)] == 0;
        m_open[std::size_t(above)] = 1;
        if (filtering()) {
            opened = opened || m_searchOpen[std::size_t(above)] == 0;
            m_searchOpen[std::size_t(above)] = 1;
        }
    }
    return opened;
}

// The model is reset only if an ancestor was closed, so revealing an item whose branches are
// already open does not disturb the view.
void CourseTreeModel::reveal(Key key)
{
    if (openAbove(key))
        rebuildRows();
}

bool CourseTreeModel::isExpanded(Key key) const
{
    const std::vector<char> &open = filtering() ? m_searchOpen : m_open;
    return opens(node(key).kind) && open[std::size_t(key)] != 0;
}

// Searches all nodes, including those in closed branches, unlike selectedRow(), which sees shown
// rows only. With repeated ids the first key wins.
std::optional<CourseTreeModel::Key> CourseTreeModel::selectedKey() const
{
    for (std::size_t key = 0; m_selectedId && key < m_nodes.size(); ++key) {
        if (m_nodes[key].kind == Kind::Lesson && m_nodes[key].item->id == m_selectedId)
            return Key(key);
    }
    return std::nullopt;
}

// The test for the final row comes first, since it keeps row + 1 inside m_rows.
bool CourseTreeModel::isLastInChapter(int row) const
{
    return row + 1 == count() || node(m_rows[std::size_t(row) + 1]).kind == Kind::Chapter;
}

void CourseTreeModel::toggleExpanded(Key key)
{
    const Node &target = node(key);
    if (!opens(target.kind))
        return;
    // A reference into whichever set of flags is in force, so writing `flag` below changes that
    // set directly.
    char &flag = (filtering() ? m_searchOpen : m_open)[std::size_t(key)];
    const std::optional<int> shownAt = rowOf(key);
    // With no row on show there is nothing to insert or remove; the new flag takes effect when the
    // branches above are opened.
    if (!shownAt) {
        flag = flag == 0 ? 1 : 0;
        return;
    }
    const int row = *shownAt;
    // Rows follow the keys' order, so the rows below a key are the next ones
    // whose keys fall inside its range.
    const auto descendantRows = [&] {
        int end = row + 1;
        while (end < count() && m_rows[std::size_t(end)] < target.end)
            ++end;
        return end - row - 1;
    };
    // The row that closed the chapter's card before the change, and after it.
    const int oldLast = row + descendantRows();
    if (flag != 0) {
        // Counted before the erase, because descendantRows reads m_rows. The flags of nested
        // groups are kept, so they come back as they were when this one opens again.
        const int removed = descendantRows();
        flag = 0;
        if (removed > 0) {
            beginRemoveRows({}, row + 1, row + removed);
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + row + 1 + removed);
            endRemoveRows();
        }
    } else {
        flag = 1;
        std::vector<Key> added;
        // The range starts below the key, whose own row is already there. It adds nothing for a
        // chapter without items.
        appendRows(added, key + 1, target.end);
        if (!added.empty()) {
            // Qt expects the first and last new row, both inclusive: two rows added under row 1
            // are announced as 2 to 3.
            beginInsertRows({}, row + 1, row + int(added.size()));
            m_rows.insert(m_rows.begin() + row + 1, added.begin(), added.end());
            endInsertRows();
        }
    }
    const QModelIndex changed = index(row);
    // The toggled row can itself become or stop being the last of its chapter. If group row 1
    // closes over rows 2 and 3 at the chapter's end, the last row moves from 3 to 1.
    Q_EMIT dataChanged(changed, changed, { ExpandedRole, LastInChapterRole });
    // Which row closes the card can move when a chapter's last group opens or closes.
    const int newLast = row + descendantRows();
    for (const int edge : { oldLast, newLast }) {
        if (edge != row && edge < count())
            Q_EMIT dataChanged(index(edge), index(edge), { LastInChapterRole });
    }
    // Both values count from the same row, so they differ exactly when rows were added or removed.
    if (oldLast != newLast)
        Q_EMIT countChanged();
}

ContentItem *CourseTreeModel::item(Key key) const
{
    return node(key).item;
}

CourseTreeModel::Kind CourseTreeModel::kind(Key key) const
{
    return node(key).kind;
}

// Compares addresses, not ids, because ids can repeat. The pointer must therefore be to the item
// inside the chapters themselves; a copy is not found.
std::optional<CourseTreeModel::Key> CourseTreeModel::keyOf(const ContentItem *item) const
{
    for (std::size_t key = 0; key < m_nodes.size(); ++key) {
        if (m_nodes[key].item == item)
            return Key(key);
    }
    return std::nullopt;
}

// Nothing when the item is hidden by a closed branch or by the search.
std::optional<int> CourseTreeModel::rowOf(Key key) const
{
    // Rows are in key order.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), key);
    if (found == m_rows.end() || *found != key)
        return std::nullopt;
    return int(std::distance(m_rows.begin(), found));
}

int CourseTreeModel::keyAt(int row) const
{
    if (row < 0 || row >= count())
        qFatal("CourseTreeModel: no row %d", row);
    return m_rows[std::size_t(row)];
}

void CourseTreeModel::setSelectedId(std::optional<std::int64_t> id)
{
    if (m_selectedId == id)
        return;
    const std::optional<std::int64_t> previous = m_selectedId;
    // Set before the signals go out, so a view that reads the role in response gets the new
    // selection.
    m_selectedId = id;
    for (const auto &changed : { previous, id }) {
        if (!changed)
            continue;
        // Ids need not be unique: every row showing the id follows.
        for (int row = 0; row < count(); ++row) {
            const ContentItem *shown = node(m_rows[std::size_t(row)]).item;
            if (shown != nullptr && shown->id == changed)
                Q_EMIT dataChanged(index(row), index(row), { IsSelectedRole });
        }
    }
}

// Announces the read mark only; a change to the title or another field would not be redrawn
// through this. A hidden item needs no signal, as its row reads the data when it appears.
void CourseTreeModel::itemChanged(Key key)
{
    if (const std::optional<int> row = rowOf(key))
        Q_EMIT dataChanged(index(*row), index(*row), { IsReadRole });
}

int CourseTreeModel::selectedRow() const
{
    if (!m_selectedId)
        return -1;
    for (int row = 0; row < count(); ++row) {
        const Node &shown = node(m_rows[std::size_t(row)]);
        if (shown.kind == Kind::Lesson && shown.item->id == m_selectedId)
            return row;
    }
    return -1;
}

// The sign of `step` gives the direction. A `row` of -1 with a step of 1 starts the look at row 0.
// When only empty groups or the list's edge lie ahead, `row` comes back unchanged and the focus
// stays put.
int CourseTreeModel::nextFocusableRow(int row, int step) const
{
    for (int next = row + step; next >= 0 && next < count(); next += step) {
        if (node(m_rows[std::size_t(next)]).kind != Kind::EmptyGroup)
            return next;
    }
    return row;
}

// Missing permissions, or a missing view permission, count as not allowed.
bool hasReadBadge(const ContentItem &item)
{
    return kindOfItem(item) == CourseTreeModel::Kind::Lesson && item.can && item.can->view.value_or(false);
}

} // namespace merdiva
