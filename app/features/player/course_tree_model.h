#pragma once

#include "records/content_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace merdiva {

// A course's chapters and lessons as one flat list of the rows that are
// visible: a chapter, then (while it is expanded) its entries, each group
// followed by its entries while it is open. Expanding inserts the rows below,
// collapsing removes them, each in one change, so a view only ever builds the
// rows on screen however large the course. The expanded and open flags live
// in the records, which the controller owns.
class CourseTreeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the course content controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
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
        ExpandedRole, // a chapter's isExpanded, a group's isOpen
        ItemIdRole,
        IsPdfRole,
        HasBadgeRole,
        IsReadRole,
        IsSelectedRole,
        LastInChapterRole, // the row that closes its chapter's card
    };

    explicit CourseTreeModel(std::vector<ContentModel> &chapters, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }

    // After the chapters were replaced (or their flags set all at once).
    void rebuild();
    // Opens or closes a chapter or a group at `row`; lessons are left alone.
    void toggleExpanded(int row);
    // The lesson or group at `row`; null for a chapter.
    [[nodiscard]] ContentItem *itemAt(int row) const;
    [[nodiscard]] Kind kindAt(int row) const;
    // The row showing `item`, if it is visible.
    [[nodiscard]] std::optional<int> rowOf(const ContentItem *item) const;
    // The selection changed: the selected look follows it.
    void setSelectedId(std::optional<std::int64_t> id);
    // The read state of the item at `row` was changed in its record.
    void itemChanged(int row);

    // The next row from `row` in `step` (+1 or -1) that can take the keyboard
    // (empty groups cannot); `row` itself when there is none.
    Q_INVOKABLE [[nodiscard]] int nextFocusableRow(int row, int step) const;
    // The row of the selected lesson; -1 when it is not visible or there is none.
    Q_INVOKABLE [[nodiscard]] int selectedRow() const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        Kind kind = Kind::Lesson;
        int chapter = 0;
        ContentItem *item = nullptr; // null for a chapter
        int depth = -1;
    };

    void appendChapterRows(std::vector<Row> &rows, int chapter);
    static void appendItemRows(std::vector<Row> &rows, int chapter, std::vector<ContentItem> &items, int depth);
    // The rows below `row` that belong to it.
    [[nodiscard]] int descendantCount(int row) const;
    [[nodiscard]] bool isLastInChapter(int row) const;

    std::vector<ContentModel> &m_chapters;
    std::vector<Row> m_rows;
    std::optional<std::int64_t> m_selectedId;
};

// What a row is, from its item: a "text_lesson" with entries is a group, one
// without is an empty group, everything else a lesson.
[[nodiscard]] CourseTreeModel::Kind kindOfItem(const ContentItem &item);

// Whether the item shows a read badge: a lesson the student may view.
[[nodiscard]] bool hasReadBadge(const ContentItem &item);

} // namespace merdiva
