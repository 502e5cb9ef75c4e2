#pragma once

#include <QObject>

namespace merdiva {

// The theme text role that a label uses. QML names it by its key
// ("headlineMedium"), since QML reaches no lower-case enum key.
namespace TextThemeStyleEnumNs {
Q_NAMESPACE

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
