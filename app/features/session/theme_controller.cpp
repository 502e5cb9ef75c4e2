/*
 * Copies the stored dark flag into the controller during onInit and signals only when the mode
 * really changes; with no stored flag, the light default stays and nothing is emitted.
 */
#include "theme_controller.h"

#include "core/services/hive_services.h"

namespace merdiva {

ThemeController::ThemeController(HiveServices &store, QObject *parent)
    : Controller(parent)
    , m_store(store)
{
}

void ThemeController::onInit()
{
    _loadThemeMode();
}

void ThemeController::_loadThemeMode()
{
    const std::optional<bool> dark = m_store.getThemeMode();
    if (!dark)
        return;
    const ThemeMode mode = *dark ? ThemeMode::dark : ThemeMode::light;
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    Q_EMIT themeModeChanged();
}

} // namespace merdiva
