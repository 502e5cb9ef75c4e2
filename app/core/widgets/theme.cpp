#include "theme.h"

#include "di/qml_singleton.h"

namespace merdiva {

Theme::Theme(const AppTheme &theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    return registrySingleton<Theme>();
}

QVariantMap Theme::textStyle(bool hasFontSize, int textThemeStyle, bool isTablet) const
{
    const bool known = textThemeStyle >= int(TextThemeStyleEnum::labelSmall)
                       && textThemeStyle <= int(TextThemeStyleEnum::displayLarge);
    const auto style = known ? TextThemeStyleEnum(textThemeStyle) : TextThemeStyleEnum::none;
    const TextRoleStyle &role = m_theme.role(baseTextRole(hasFontSize, style, isTablet));
    QVariantMap result;
    if (role.size)
        result.insert(QStringLiteral("size"), *role.size);
    if (role.weight)
        result.insert(QStringLiteral("weight"), *role.weight);
    if (role.color)
        result.insert(QStringLiteral("color"), *role.color);
    result.insert(QStringLiteral("family"), role.family);
    return result;
}

} // namespace merdiva
