#pragma once

#include "support/qml_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// What a person does on a screen loaded by a QmlFixture: look for an item,
// Tab to it, click it, once the page transitions are over.
namespace merdiva::test {

// By the visual tree, which also reaches the delegates of lists and grids
// (they have no QObject parent).
inline QQuickItem *findInTree(QQuickItem *item, const char *name)
{
    if (item == nullptr)
        return nullptr;
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findInTree(child, name))
            return found;
    return nullptr;
}

// Resizes the window as the desktop does, the screen adapter following the
// window's width and height one after the other, as at start-up.
inline void resizeWindow(QmlFixture &view, QSize size)
{
    QQuickWindow *window = view.window.get();
    ScreenAdapter *screen = view.screen;
    const auto follow = [window, screen] { screen->setSize(window->size()); };
    const QMetaObject::Connection width = QObject::connect(window, &QWindow::widthChanged, screen, follow);
    const QMetaObject::Connection height = QObject::connect(window, &QWindow::heightChanged, screen, follow);
    window->resize(size);
    QTRY_COMPARE(window->contentItem()->size(), QSizeF(size));
    QObject::disconnect(width);
    QObject::disconnect(height);
}

// Waits for the page transitions to end.
inline void settleScreens(QmlFixture &view)
{
    auto *pages = view.find("pages");
    QTRY_VERIFY(!pages->property("busy").toBool());
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Tab until the named item has the keyboard.
inline void tabTo(QmlFixture &view, const char *name)
{
    for (int step = 0; step < 40; ++step) {
        QQuickItem *item = findInTree(view.window->contentItem(), name);
        if (item != nullptr && item->hasActiveFocus())
            return;
        QTest::keyClick(view.window.get(), Qt::Key_Tab);
    }
    QFAIL(qPrintable(QStringLiteral("Tab never reaches %1").arg(QLatin1String(name))));
}

// Waits until the item stands still from one frame to the next: lists place
// and move their rows over a few frames after they change, and a click aimed
// before that lands beside the row.
inline void waitUntilPlaced(QmlFixture &view, QQuickItem *item)
{
    QPoint before = centreOf(item);
    for (int frame = 0; frame < 100; ++frame) {
        QSignalSpy swapped(view.window.get(), &QQuickWindow::frameSwapped);
        view.window->update();
        swapped.wait(100);
        const QPoint now = centreOf(item);
        if (now == before)
            return;
        before = now;
    }
    QFAIL("the item never stands still");
}

// A click on the item's centre once it is laid out inside the window.
inline void clickCentre(QmlFixture &view, QQuickItem *item)
{
    QVERIFY(item != nullptr);
    settleScreens(view);
    const QRect window(QPoint(0, 0), view.window->size());
    QTRY_VERIFY(item->isVisible() && item->width() > 0 && window.contains(centreOf(item)));
    waitUntilPlaced(view, item);
    // As by hand: the pointer arrives first (a press out of nowhere is not
    // taken for a tap by a handler inside a list).
    QTest::mouseMove(view.window.get(), centreOf(item));
    QTest::mousePress(view.window.get(), Qt::LeftButton, {}, centreOf(item));
    QTest::mouseRelease(view.window.get(), Qt::LeftButton, {}, centreOf(item));
}

// Typed key by key into whatever has the keyboard (ASCII).
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

} // namespace merdiva::test
