#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>

namespace merdiva {

// The one list of the course screen's keys: what the player and the lesson
// list do with them, the controls' tooltips and the shortcuts overlay all read
// it, so none can disagree with another. Stateless; QML knows it as
// "KeyboardShortcuts".
class KeyboardShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Action {
        // The player, while the picture has the keyboard.
        PlayPause,
        SeekBack,
        SeekForward,
        JumpBack,
        JumpForward,
        VolumeUp,
        VolumeDown,
        Mute,
        FullScreen,
        ExitFullScreen,
        NextLesson,
        PreviousLesson,
        // The lesson list.
        PreviousRow,
        NextRow,
        OpenRow,
        // Anywhere on the course screen, the player included.
        ShowShortcuts,
    };
    Q_ENUM(Action)

    enum class Place { Player, LessonList, Screen };

    struct Shortcut
    {
        Action action;
        Place place;
        std::span<const int> keys; // Qt::Key
        const char *descriptionKey; // translation key of what it does
        // The overlay shows one row for a pair of opposite actions (back and
        // forward); the second of a pair has no row of its own.
        bool ownRow = true;
    };

    using QObject::QObject;

    [[nodiscard]] static std::span<const Shortcut> all();
    // What `key` does in `place`; the screen's own keys apply everywhere.
    [[nodiscard]] static std::optional<Action> actionFor(Place place, int key);
    // The key as printed on the keyboard, in the interface language.
    [[nodiscard]] static QString keyName(int key);

    // The keys of an action by its name ("PlayPause"), as a tooltip shows
    // them: "Space, K". Empty for a name that is no action.
    Q_INVOKABLE [[nodiscard]] static QString keysOf(const QString &action);
    // The lesson list's key: the name of its action ("NextRow"), or empty.
    Q_INVOKABLE [[nodiscard]] static QString lessonListAction(int key);
    // Whether `key` opens (or closes) the shortcuts overlay.
    Q_INVOKABLE [[nodiscard]] static bool showsShortcuts(int key);
    // The overlay's sections in the interface language: { title, rows: [{ keys:
    // ["Space", "K"], text }] }: the lesson list, the player, the screen.
    Q_INVOKABLE [[nodiscard]] static QVariantList sections();
};

} // namespace merdiva
