#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace merdiva {

// The theme text role that a label uses.
namespace TextThemeStyleEnumNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(TextThemeStyleEnum)

enum TextThemeStyleEnum {
    none = -1, // no role given: the layout decides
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
    displayLarge,
};
Q_ENUM_NS(TextThemeStyleEnum)
} // namespace TextThemeStyleEnumNs

using TextThemeStyleEnum = TextThemeStyleEnumNs::TextThemeStyleEnum;

} // namespace merdiva
