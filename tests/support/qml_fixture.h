#pragma once

#include "core/routes/navigator.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/widgets/screen_adapter.h"
#include "core/widgets/theme.h"
#include "di/service_registry.h"
#include "startup/app.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace merdiva::test {

// The services QML reaches through its singletons, a QML engine prepared as
// at start-up, and a window 1280 x 720 to put items in. Removes them again.
class QmlFixture
{
public:
    explicit QmlFixture(QList<RouteDefinition> routes = {}, const QString &locale = QStringLiteral("ar"),
        QHash<QString, ScreenDefinition> screenSources = {})
    {
        auto &localization = registry().put(
            std::make_unique<Localization>(m_folder.filePath(QStringLiteral("locale.ini"))), { .permanent = true });
        localization.initialize();
        localization.setLocale(locale);
        registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });
        navigator
            = &registry().put(std::make_unique<Navigator>(registry(), std::move(routes), std::move(screenSources)),
                { .permanent = true });
        prepareView();
    }

    // On a registry that already holds the localisation, the translations and
    // a navigator (a BackendFixture's): only the view's services are added.
    struct OnRegistry
    {
    };
    explicit QmlFixture(OnRegistry)
    {
        navigator = &registry().find<Navigator>();
        prepareView();
    }

    ~QmlFixture()
    {
        window.reset();
        engine.reset();
        registry().reset();
    }

    // Builds `qml` (a document importing QtQuick and Merdiva) into the window.
    QQuickItem *load(const QByteArray &qml)
    {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (item == nullptr)
            qFatal("QmlFixture: %s", qUtf8Printable(component.errorString()));
        item->setParentItem(window->contentItem());
        item->setParent(window->contentItem());
        return item;
    }

    template<class T = QQuickItem> T *find(const char *objectName) const
    {
        return window->contentItem()->findChild<T *>(QString::fromLatin1(objectName));
    }

    ScreenAdapter *screen = nullptr;
    Navigator *navigator = nullptr;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

private:
    void prepareView()
    {
        screen = &registry().put(std::make_unique<ScreenAdapter>(QSizeF(1280, 720)), { .permanent = true });
        screen->setSize(QSizeF(1280, 720));
        registry().put(std::make_unique<Theme>(AppThemes::lightTheme()), { .permanent = true });
        engine = std::make_unique<QQmlEngine>();
        App::prepareEngine(*engine);
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 720);
    }

    QTemporaryDir m_folder;
};

} // namespace merdiva::test
