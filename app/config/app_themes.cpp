/*
 * Fills two tables of colours and text styles with fixed values and picks the text role that a
 * label takes. Each builder runs on the first call of its accessor, and later calls share the same
 * constant object. What a builder does not set stays empty, so a reader of a theme must expect
 * missing optional colours and text styles with no size, weight or colour. baseTextRole does not
 * look at a theme: it gives a role that can be looked up in either one.
 */
#include "app_themes.h"

namespace merdiva {

namespace {

// The value is 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor(QRgb) constructor would
// drop: 0x99FFFFFF stays white at 153/255, or 60 %, instead of turning opaque.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

TextRoleStyle cairo(qreal size, int weight, quint32 color)
{
    return TextRoleStyle { .size = size, .weight = weight, .color = argb(color), .family = QStringLiteral("Cairo") };
}

// The empty family selects the platform's default font, so a style from here differs from one made
// by cairo() in the font alone.
TextRoleStyle platform(qreal size, int weight, quint32 color)
{
    return TextRoleStyle { .size = size, .weight = weight, .color = argb(color), .family = {} };
}

// Leaves onInverseSurface and iconColor without a value, while buildDark leaves out inverseSurface
// and unselectedToggle. Code that reads one of these four needs a fallback for the other theme.
AppTheme buildLight()
{
    AppTheme theme;
    theme.primary = argb(0xFF0D45D0);
    theme.onPrimary = argb(0xFFFFFFFF);
    theme.primaryContainer = argb(0xFFE1E1E1);
    theme.onPrimaryContainer = argb(0xFF000000);
    theme.secondary = argb(0xFF191552);
    theme.onSecondary = argb(0xFF000000);
    theme.secondaryContainer = argb(0xFFA5A5A5);
    theme.onSecondaryContainer = argb(0xFFF3F3F3);
    theme.tertiary = argb(0xFF71C31F);
    theme.tertiaryContainer = argb(0xFF868686);
    theme.onTertiaryContainer = argb(0xFFFFFFFF);
    theme.error = argb(0xFFFF0000);
    theme.onError = argb(0xFFFFFFFF);
    theme.surface = argb(0xFFEEF1FF);
    theme.onSurface = argb(0xFFFFFFFF);
    theme.inverseSurface = argb(0xFF242424);
    theme.inversePrimary = argb(0xFFF5F5F5);
    // The alpha byte 0x0F is 15/255, about 6 %, so this shadow is a faint tint, unlike the opaque
    // one of the dark theme.
    theme.shadow = argb(0x0FFF4F4F);
    theme.background = argb(0xFFFFFFFF);
    theme.onBackground = argb(0xFF000000);
    theme.primaryColor = argb(0xFF0D45D0);
    theme.unselectedToggle = argb(0xFF0D45D0);
    theme.scaffoldBackground = argb(0xFFFFFFFF);
    theme.shadowColor = argb(0xFFE1E1E1);

    // The role's number is the index into the array, so the order of TextRole and kTextRoleCount
    // must stay in step. Below, displaySmall gets a family and nothing else; its size, weight and
    // colour stay at the platform's defaults.
    auto set = [&theme](TextRole role, TextRoleStyle style) { theme.text[std::size_t(role)] = std::move(style); };
    set(TextRole::labelSmall, cairo(6, 400, 0xFF868686));
    set(TextRole::labelMedium, cairo(9, 400, 0xFF868686));
    set(TextRole::labelLarge, cairo(10, 400, 0xFF868686));
    set(TextRole::bodySmall, cairo(11, 400, 0xFF868686));
    set(TextRole::bodyMedium, cairo(12, 400, 0xDD000000));
    set(TextRole::bodyLarge, cairo(13, 400, 0xDD000000));
    set(TextRole::titleSmall, cairo(14, 400, 0xFF868686));
    set(TextRole::titleMedium, cairo(15, 400, 0xFF868686));
    set(TextRole::titleLarge, cairo(16, 500, 0xDD000000));
    set(TextRole::headlineSmall, cairo(17, 600, 0xDD000000));
    set(TextRole::headlineMedium, cairo(22, 700, 0xDD000000));
    set(TextRole::headlineLarge, cairo(28, 600, 0xDD000000));
    set(TextRole::displaySmall,
        TextRoleStyle { .size = {}, .weight = {}, .color = {}, .family = QStringLiteral("Cairo") });
    set(TextRole::displayMedium, cairo(16, 700, 0xFF868686));
    set(TextRole::displayLarge, cairo(18, 600, 0xDD000000));
    return theme;
}

// Six text roles are set here; the others keep an empty style. A label with titleLarge, for
// example, gets size 16 and weight 500 from the light theme but no values from this one.
AppTheme buildDark()
{
    AppTheme theme;
    theme.primary = argb(0xFF6949FF);
    theme.onPrimary = argb(0xFFB8B9FE);
    theme.primaryContainer = argb(0xFFDCDCDC);
    theme.onPrimaryContainer = argb(0xFFB8B9FE);
    theme.secondary = argb(0xFF191552);
    theme.onSecondary = argb(0x99FFFFFF);
    theme.secondaryContainer = argb(0xFFBFBFBF);
    theme.onSecondaryContainer = argb(0xFF181818);
    theme.tertiary = argb(0xFF1AAF1A);
    theme.tertiaryContainer = argb(0xFF0F0F17);
    theme.onTertiaryContainer = argb(0xFF000000);
    theme.error = argb(0xFFFF0000);
    theme.onError = argb(0xFF000000);
    theme.surface = argb(0xFF0F0F17);
    theme.onSurface = argb(0xFFFFFFFF);
    theme.onInverseSurface = argb(0xFFFFFFFF);
    theme.inversePrimary = argb(0xFF171717);
    theme.shadow = argb(0xFF4F4F4F);
    theme.background = argb(0xFF121212);
    theme.onBackground = argb(0xFFFFFFFF);
    theme.primaryColor = argb(0xFF6949FF);
    theme.iconColor = argb(0xFF6949FF);
    theme.scaffoldBackground = argb(0xFF0F0F17);
    theme.shadowColor = argb(0xFFDCDCDC);

    auto set = [&theme](TextRole role, TextRoleStyle style) { theme.text[std::size_t(role)] = std::move(style); };
    set(TextRole::bodySmall, platform(12, 400, 0xFF4F4F4F));
    set(TextRole::displaySmall, platform(14, 600, 0xFF4F4F4F));
    set(TextRole::displayMedium, platform(16, 700, 0xFFDCDCDC));
    set(TextRole::displayLarge, platform(18, 800, 0xFFB8B9FE));
    set(TextRole::headlineMedium, platform(22, 700, 0xFFE1E1E1));
    set(TextRole::headlineLarge, platform(28, 600, 0xFFE1E1E1));
    return theme;
}

} // namespace

const AppTheme &AppThemes::lightTheme()
{
    // A local static is built on the first call, and the language makes that safe when threads
    // race for it. The returned reference stays valid until the program's static objects are
    // destroyed.
    static const AppTheme theme = buildLight();
    return theme;
}

const AppTheme &AppThemes::darkTheme()
{
    static const AppTheme theme = buildDark();
    return theme;
}

TextRole baseTextRole(bool hasFontSize, TextThemeStyleEnum style, bool isTablet)
{
    // Tested before the named role, so a label with its own font size and headlineLarge still
    // starts from displayMedium.
    if (hasFontSize)
        return TextRole::displayMedium;
    // There is no default label, so a compiler can warn when a new enum value has no case. The two
    // enums are matched by name because TextThemeStyleEnum has no displaySmall, which shifts
    // displayLarge to another number.
    switch (style) {
    case TextThemeStyleEnum::labelSmall:
        return TextRole::labelSmall;
    case TextThemeStyleEnum::labelMedium:
        return TextRole::labelMedium;
    case TextThemeStyleEnum::labelLarge:
        return TextRole::labelLarge;
    case TextThemeStyleEnum::bodySmall:
        return TextRole::bodySmall;
    case TextThemeStyleEnum::bodyMedium:
        return TextRole::bodyMedium;
    case TextThemeStyleEnum::bodyLarge:
        return TextRole::bodyLarge;
    case TextThemeStyleEnum::titleSmall:
        return TextRole::titleSmall;
    case TextThemeStyleEnum::titleMedium:
        return TextRole::titleMedium;
    case TextThemeStyleEnum::titleLarge:
        return TextRole::titleLarge;
    case TextThemeStyleEnum::headlineSmall:
        return TextRole::headlineSmall;
    case TextThemeStyleEnum::headlineMedium:
        return TextRole::headlineMedium;
    case TextThemeStyleEnum::headlineLarge:
        return TextRole::headlineLarge;
    case TextThemeStyleEnum::displayLarge:
        return TextRole::displayLarge;
    case TextThemeStyleEnum::none:
        break;
    }
    // Reached for none and for a number outside the enum; the wide layout matters here alone.
    return isTablet ? TextRole::bodyLarge : TextRole::displayMedium;
}

} // namespace merdiva
