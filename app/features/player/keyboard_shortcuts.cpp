/*
 * Looks up, names and lists key bindings from one constant table, so that what a key does and what
 * is shown for it come from the same entries. Lookups scan the table from the top and take the
 * first match, which makes the order of its rows matter. For display, rowKeys gathers the keys of
 * a row and of the paired rows below it, and keyName turns each code into text. Table rows hold
 * spans, not copies, so the key arrays are constants that live as long as the program.
 */
#include "keyboard_shortcuts.h"

#include "core/services/translations.h"

#include <QMetaEnum>
#include <QVariantMap>

#include <algorithm>
#include <array>

namespace merdiva {

namespace {

using Action = KeyboardShortcuts::Action;
using Place = KeyboardShortcuts::Place;

// "?" as the Arabic layout types it.
constexpr int kArabicQuestionMark = 0x061F;

constexpr std::array kPlayPause { int(Qt::Key_Space), int(Qt::Key_K) };
constexpr std::array kLeft { int(Qt::Key_Left) };
constexpr std::array kRight { int(Qt::Key_Right) };
constexpr std::array kJ { int(Qt::Key_J) };
constexpr std::array kL { int(Qt::Key_L) };
constexpr std::array kUp { int(Qt::Key_Up) };
constexpr std::array kDown { int(Qt::Key_Down) };
constexpr std::array kM { int(Qt::Key_M) };
constexpr std::array kF { int(Qt::Key_F) };
constexpr std::array kEscape { int(Qt::Key_Escape) };
constexpr std::array kN { int(Qt::Key_N) };
constexpr std::array kP { int(Qt::Key_P) };
// Three codes but two shown names, since Return and Enter share one. Space also plays and pauses;
// the place of the row keeps the two uses apart.
constexpr std::array kOpen { int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space) };
constexpr std::array kShortcuts { int(Qt::Key_Question), kArabicQuestionMark, int(Qt::Key_F1) };

// In the overlay's order, by place.
constexpr std::array<KeyboardShortcuts::Shortcut, 16> kShortcutTable { {
    { Action::PreviousRow, Place::LessonList, kUp, "shortcutMoveInList" },
    { Action::NextRow, Place::LessonList, kDown, "shortcutMoveInList", false },
    { Action::OpenRow, Place::LessonList, kOpen, "shortcutOpenLesson" },
    { Action::PlayPause, Place::Player, kPlayPause, "shortcutPlayPause" },
    { Action::SeekBack, Place::Player, kLeft, "shortcutSeek" },
    { Action::SeekForward, Place::Player, kRight, "shortcutSeek", false },
    { Action::JumpBack, Place::Player, kJ, "shortcutJump" },
    { Action::JumpForward, Place::Player, kL, "shortcutJump", false },
    { Action::VolumeUp, Place::Player, kUp, "shortcutVolume" },
    { Action::VolumeDown, Place::Player, kDown, "shortcutVolume", false },
    { Action::Mute, Place::Player, kM, "shortcutMute" },
    { Action::FullScreen, Place::Player, kF, "shortcutFullScreen" },
    { Action::ExitFullScreen, Place::Player, kEscape, "shortcutExitFullScreen" },
    { Action::NextLesson, Place::Player, kN, "playerNextLesson" },
    { Action::PreviousLesson, Place::Player, kP, "playerPreviousLesson" },
    { Action::ShowShortcuts, Place::Screen, kShortcuts, "shortcutShowShortcuts" },
} };

// The overlay shows its sections in this order. Rows whose place is not listed here would still
// work as keys but appear in no section.
constexpr std::array kSections {
    std::pair { Place::LessonList, "shortcutsInLessonList" },
    std::pair { Place::Player, "shortcutsInPlayer" },
    std::pair { Place::Screen, "shortcutsOnScreen" },
};

// An unknown name must be told by `ok`, since the value returned for it is just a number that the
// cast would accept.
std::optional<Action> actionNamed(const QString &name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Action>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? std::optional(Action(value)) : std::nullopt;
}

QString actionName(Action action)
{
    return QString::fromLatin1(QMetaEnum::fromType<Action>().valueToKey(int(action)));
}

// The keys of the row that starts at `row`: its own and those of a paired
// action after it, each name once (the Arabic question mark is "?" too).
QStringList rowKeys(std::size_t row)
{
    QStringList keys;
    // Takes the row at `row` whatever its flag, then goes on while the rows below have no row of
    // their own. From SeekBack this gives "←" and "→" and stops at JumpBack. Started at
    // SeekForward it gives "→" alone, so the second of a pair must follow its first directly in
    // the table.
    for (std::size_t index = row; index < kShortcutTable.size(); ++index) {
        if (index > row && kShortcutTable[index].ownRow)
            break;
        for (const int key : kShortcutTable[index].keys) {
            // Return and Enter are both "Enter".
            if (const QString name = KeyboardShortcuts::keyName(key); !keys.contains(name))
                keys.append(name);
        }
    }
    return keys;
}

} // namespace

std::span<const KeyboardShortcuts::Shortcut> KeyboardShortcuts::all()
{
    return kShortcutTable;
}

std::optional<KeyboardShortcuts::Action> KeyboardShortcuts::actionFor(Place place, int key)
{
    for (const Shortcut &shortcut : kShortcutTable) {
        // The same code may stand in several rows: Up in the player passes over PreviousRow, whose
        // place is the lesson list, and reaches VolumeUp. The screen's row is last, so a place's
        // own binding of a key would win over it.
        if ((shortcut.place == place || shortcut.place == Place::Screen)
            && std::ranges::find(shortcut.keys, key) != shortcut.keys.end())
            return shortcut.action;
    }
    return std::nullopt;
}

QString KeyboardShortcuts::keyName(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return translate(QStringLiteral("keySpace"));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_F1:
        return QStringLiteral("F1");
    case Qt::Key_Question:
    case kArabicQuestionMark:
        return QStringLiteral("?");
    default:
        // Qt's codes for letters are their capital Latin characters, so Key_K becomes "K". Keys
        // such as Escape or the arrows have codes beyond 16 bits, which no single QChar can hold;
        // a new one in the table needs a case above.
        return QString(QChar(key));
    }
}

QString KeyboardShortcuts::keysOf(const QString &action)
{
    const std::optional<Action> named = actionNamed(action);
    if (!named)
        return {};
    // The first action of a pair brings the keys of both: "VolumeUp" gives "↑, ↓", while
    // "VolumeDown" gives only "↓".
    for (std::size_t row = 0; row < kShortcutTable.size(); ++row) {
        if (kShortcutTable[row].action == *named)
            return rowKeys(row).join(QStringLiteral(", "));
    }
    return {};
}

// The screen's keys count here too, so "?" and F1 give "ShowShortcuts" besides the list's own
// three actions.
QString KeyboardShortcuts::lessonListAction(int key)
{
    const std::optional<Action> action = actionFor(Place::LessonList, key);
    return action ? actionName(*action) : QString();
}

bool KeyboardShortcuts::showsShortcuts(int key)
{
    // An empty optional equals no action, so an unbound key gives false without a check of its
    // own.
    return actionFor(Place::Screen, key) == Action::ShowShortcuts;
}

QVariantList KeyboardShortcuts::sections()
{
    QVariantList sections;
    for (const auto &[place, titleKey] : kSections) {
        QVariantList rows;
        for (std::size_t row = 0; row < kShortcutTable.size(); ++row) {
            const Shortcut &shortcut = kShortcutTable[row];
            // The second of a pair is skipped because rowKeys has already put its keys into the
            // row of the first. The player's twelve entries become nine rows this way.
            if (shortcut.place != place || !shortcut.ownRow)
                continue;
            rows.append(QVariantMap { { QStringLiteral("keys"), rowKeys(row) },
                { QStringLiteral("text"), translate(QString::fromLatin1(shortcut.descriptionKey)) } });
        }
        sections.append(QVariantMap {
            { QStringLiteral("title"), translate(QString::fromLatin1(titleKey)) }, { QStringLiteral("rows"), rows } });
    }
    return sections;
}

} // namespace merdiva
