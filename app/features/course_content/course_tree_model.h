#pragma once

#include "records/content_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace merdiva {

// A course's chapters and lessons as one flat list of the rows that are
// visible: a chapter, then (while it is expanded) its entries, each group
// followed by its entries while it is open. Expanding inserts the rows below,
// collapsing removes them, each in one change, so a view only ever builds the
// rows on screen however large the course.
//
// Items are addressed by key, never by view row: a key is the item's place in
// the course's depth-first order (chapters included), fixed until the
// chapters are replaced, so a filter over the rows cannot make a call land on
// another item. The platform's ids cannot serve: they may be missing, and a
// file and a group can share one. Which chapters and groups are open is the
// tree's own state, not the records'.
class CourseTreeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the course content controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Lessons whose title holds this text (see foldForSearch) are shown with
    // the chapters and groups above them, shown open; empty: every row. What
    // is opened or closed during a search is the search's own: cleared, the
    // tree is as before it, with the chapter and groups of the lesson
    // selected meanwhile opened.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    // How many lessons the filter found; 0 without a filter.
    Q_PROPERTY(int matchCount READ matchCount NOTIFY filterChanged)

public:
    using Key = int;

    enum class Kind {
        Chapter,
        Group,
        // A group without entries: not drawn, but the gap it stands in remains.
        EmptyGroup,
        Lesson,
    };

    enum Role {
        KindRole = Qt::UserRole + 1, // "chapter", "group", "emptyGroup" or "lesson"
        TitleRole, // with the fallback text for a missing title
        DepthRole, // items: 0 directly in a chapter; chapters: -1
        ExpandedRole, // a chapter or group that shows its entries
        ItemIdRole,
        IsPdfRole,
        HasBadgeRole,
        IsReadRole,
        IsSelectedRole,
        LastInChapterRole, // the row that closes its chapter's card
        KeyRole,
        MatchRole, // a lesson the filter found
        UnavailableRole, // a lesson that cannot be studied here now (no network, no copy)
    };

    explicit CourseTreeModel(std::vector<ContentModel> &chapters, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    [[nodiscard]] int matchCount() const { return m_matchCount; }

    // After the chapters were replaced: new keys, every chapter and group
    // closed, the filter applied anew.
    void reset();
    // Opens the chapter and every group above `key`; the item itself is left as it is.
    void reveal(Key key);
    // Opens or closes a chapter or a group; lessons are left alone.
    void toggleExpanded(Key key);
    // Whether the row of `key` shows its entries (under a search, the search's view).
    [[nodiscard]] bool isExpanded(Key key) const;
    // The lesson or group of `key`; null for a chapter.
    [[nodiscard]] ContentItem *item(Key key) const;
    [[nodiscard]] Kind kind(Key key) const;
    [[nodiscard]] std::optional<Key> keyOf(const ContentItem *item) const;
    // The row showing `key`, if it is visible.
    [[nodiscard]] std::optional<int> rowOf(Key key) const;
    // The selection changed: the selected look follows it.
    void setSelectedId(std::optional<std::int64_t> id);
    // The read state of `key` was changed in its record.
    void itemChanged(Key key);
    // Which lessons cannot be studied now; none while unset. Taken up at the next reset.
    void setUnavailable(std::function<bool(const ContentItem &)> unavailable)
    {
        m_unavailable = std::move(unavailable);
    }

    // The key shown at `row` of the view.
    Q_INVOKABLE [[nodiscard]] int keyAt(int row) const;
    // The next row from `row` in `step` (+1 or -1) that can take the keyboard
    // (empty groups cannot); `row` itself when there is none.
    Q_INVOKABLE [[nodiscard]] int nextFocusableRow(int row, int step) const;
    // The row of the selected lesson; -1 when it is not visible or there is none.
    Q_INVOKABLE [[nodiscard]] int selectedRow() const;

Q_SIGNALS:
    void countChanged();
    void filterChanged();

private:
    struct Node
    {
        Kind kind = Kind::Lesson;
        int chapter = 0;
        ContentItem *item = nullptr; // null for a chapter
        int depth = -1;
        Key parent = -1; // -1 for a chapter
        Key end = 0; // one past the last key below it
    };

    void appendItemNodes(int chapter, std::vector<ContentItem> &items, int depth, Key parent);
    // The rows of keys [from, to) that the open flags and the filter let show.
    void appendRows(std::vector<Key> &rows, Key from, Key to) const;
    void rebuildRows();
    void applyFilter();
    // Opens the chapter and groups above `key`; whether any was closed.
    bool openAbove(std::optional<Key> key);
    [[nodiscard]] std::optional<Key> selectedKey() const;
    [[nodiscard]] const Node &node(Key key) const;
    [[nodiscard]] bool isLastInChapter(int row) const;
    [[nodiscard]] bool filtering() const { return !m_foldedFilter.isEmpty(); }

    std::vector<ContentModel> &m_chapters;
    std::vector<Node> m_nodes;
    std::vector<char> m_open;
    std::vector<Key> m_rows;
    std::optional<std::int64_t> m_selectedId;
    std::function<bool(const ContentItem &)> m_unavailable;
    QString m_filter;
    QString m_foldedFilter;
    // Per key, while filtering: a match, and a match at or below it.
    std::vector<char> m_matches;
    std::vector<char> m_holdsMatch;
    // Per key, while filtering: open in the search's view.
    std::vector<char> m_searchOpen;
    int m_matchCount = 0;
    // The folded titles, made at the first search of these chapters.
    std::vector<QString> m_foldedTitles;
};

// What a row is, from its item: a "text_lesson" with entries is a group, one
// without is an empty group, everything else a lesson.
[[nodiscard]] CourseTreeModel::Kind kindOfItem(const ContentItem &item);

// Whether the item shows a read badge: a lesson the student may view.
[[nodiscard]] bool hasReadBadge(const ContentItem &item);

} // namespace merdiva
