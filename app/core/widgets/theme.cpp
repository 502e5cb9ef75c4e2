/*
 * Answers QML's requests for text styles from the one AppTheme it was built with. The QML-callable
 * overload turns a style name into its enum value and passes it to the typed one, which picks the
 * role and packs it into a map.
 */
#include "theme.h"

#include "di/qml_singleton.h"

#include <QMetaEnum>

namespace merdiva {

// The theme is held by reference, so the AppTheme passed in must outlive this object.
Theme::Theme(const AppTheme &theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    return registrySingleton<Theme>();
}

QVariantMap Theme::textStyle(bool hasFontSize, const QString &textThemeStyle, bool isTablet) const
{
    auto style = TextThemeStyleEnum::none;
    if (!textThemeStyle.isEmpty()) {
        bool known = false;
        const int value = QMetaEnum::fromType<TextThemeStyleEnum>().keyToValue(qPrintable(textThemeStyle), &known);
        // An empty name gives none silently; an unknown one also gives none, but with a warning.
        if (known)
            style = TextThemeStyleEnum(value);
        else
            qWarning("Theme: \"%s\" is no text style; the layout's default applies", qUtf8Printable(textThemeStyle));
    }
    return textStyle(hasFontSize, style, isTablet);
}

QVariantMap Theme::textStyle(bool hasFontSize, TextThemeStyleEnum style, bool isTablet) const
{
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
