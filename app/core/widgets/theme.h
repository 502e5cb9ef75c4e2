#pragma once

#include "config/app_themes.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace merdiva {

// The theme in force, as QML sees it. The root's theme mode is fixed to
// light, so this is always the light theme whatever the stored preference.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryRingColor READ secondaryRingColor CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)

public:
    explicit Theme(const AppTheme &theme, QObject *parent = nullptr);
    static Theme *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QColor primary() const { return m_theme.primary; }
    [[nodiscard]] QColor onPrimary() const { return m_theme.onPrimary; }
    [[nodiscard]] QColor primaryContainer() const { return m_theme.primaryContainer; }
    [[nodiscard]] QColor secondary() const { return m_theme.secondary; }
    [[nodiscard]] QColor onSecondaryContainer() const { return m_theme.onSecondaryContainer; }
    // The ring of a CircleIconButton with the secondary rule.
    [[nodiscard]] QColor secondaryRingColor() const { return m_theme.onSecondaryContainer; }
    [[nodiscard]] QColor tertiary() const { return m_theme.tertiary; }
    [[nodiscard]] QColor tertiaryContainer() const { return m_theme.tertiaryContainer; }
    [[nodiscard]] QColor error() const { return m_theme.error; }
    [[nodiscard]] QColor surface() const { return m_theme.surface; }
    [[nodiscard]] QColor onSurface() const { return m_theme.onSurface; }
    // The back arrow's colour: inverse surface, or on-surface when the theme has none.
    [[nodiscard]] QColor inverseSurface() const { return m_theme.inverseSurface.value_or(m_theme.onSurface); }
    [[nodiscard]] QColor background() const { return m_theme.background; }
    [[nodiscard]] QColor scaffoldBackground() const { return m_theme.scaffoldBackground; }
    [[nodiscard]] QColor shadowColor() const { return m_theme.shadowColor; }

    // The style of a label before text scaling: {size, weight, color, family};
    // a member is absent when the role leaves it to the platform.
    // `textThemeStyle` names a TextThemeStyleEnum value ("" for none).
    Q_INVOKABLE [[nodiscard]] QVariantMap textStyle(
        bool hasFontSize, const QString &textThemeStyle, bool isTablet) const;
    [[nodiscard]] QVariantMap textStyle(bool hasFontSize, TextThemeStyleEnum style, bool isTablet) const;

private:
    const AppTheme &m_theme;
};

} // namespace merdiva
