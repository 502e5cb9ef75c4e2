#pragma once

#include "di/controller.h"

#include <QtQml/qqmlregistration.h>

namespace merdiva {

class HiveServices;

// The user's theme-mode preference as stored; the screens keep the light
// theme regardless (the root's mode is fixed).
class ThemeController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered at start-up")
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY themeModeChanged)

public:
    enum class ThemeMode {
        light,
        dark,
    };
    Q_ENUM(ThemeMode)

    explicit ThemeController(HiveServices &store, QObject *parent = nullptr);

    [[nodiscard]] ThemeMode themeMode() const { return m_themeMode; }
    void onInit() override;

Q_SIGNALS:
    void themeModeChanged();

private:
    void _loadThemeMode();

    HiveServices &m_store;
    ThemeMode m_themeMode = ThemeMode::light;
};

} // namespace merdiva
