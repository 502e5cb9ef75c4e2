#pragma once

#include "core/enums/text_theme_style_enum.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace merdiva {

// Every text role of a theme, the named ones and the display roles.
enum class TextRole {
    labelSmall,
    labelMedium,
    labelLarge,
    bodySmall,
    bodyMedium,
    bodyLarge,
    titleSmall,
    titleMedium,
    titleLarge,
    headlineSmall,
    headlineMedium,
    headlineLarge,
    displaySmall,
    displayMedium,
    displayLarge,
};
inline constexpr std::size_t kTextRoleCount = 15;

// A text role; a member left empty means the platform's default.
struct TextRoleStyle
{
    std::optional<qreal> size; // design units
    std::optional<int> weight; // 100..900
    std::optional<QColor> color;
    QString family; // empty: the platform's default font
};

// One visual theme: colour roles, further settings and text roles.
struct AppTheme
{
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, surface, onSurface;
    std::optional<QColor> inverseSurface, onInverseSurface;
    QColor inversePrimary, shadow, background, onBackground;
    QColor primaryColor, scaffoldBackground, shadowColor;
    std::optional<QColor> unselectedToggle, iconColor;
    std::array<TextRoleStyle, kTextRoleCount> text {};

    [[nodiscard]] const TextRoleStyle &role(TextRole role) const { return text[std::size_t(role)]; }
};

// The program's two themes, each built once on first use.
struct AppThemes
{
    static const AppTheme &lightTheme();
    static const AppTheme &darkTheme();
};

// The role a label uses: an explicit size always takes display-medium; else the
// named role; else body-large in wide layout and display-medium otherwise.
[[nodiscard]] TextRole baseTextRole(bool hasFontSize, TextThemeStyleEnum style, bool isTablet);

} // namespace merdiva
