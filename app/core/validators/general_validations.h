#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace merdiva {

// The field validators of the sign-in and recovery forms. Each answers nothing
// when the value is valid and the (translated) message when it is not; an
// absent value is one the field never had.
namespace general_validations {

// At least one character; white space counts. "cantBeEmpty".
[[nodiscard]] std::optional<QString> isNotEmpty(const std::optional<QString> &value);

// Absent, or 6 characters or more. "shortPassword".
[[nodiscard]] std::optional<QString> passwordValidator(const std::optional<QString> &value);

// Equal to `other` once both are trimmed. "passwordDoesntMatch"; an absent or
// empty value is invalid with an empty message.
[[nodiscard]] std::optional<QString> confirmPasswordValidator(
    const std::optional<QString> &value, const std::optional<QString> &other);

// The address pattern found anywhere in the value (a search, case-sensitive).
// "invalidEmail".
[[nodiscard]] std::optional<QString> emailValidator(const std::optional<QString> &value);

// The pattern of emailValidator, exactly as the platform's other clients use it.
[[nodiscard]] const QString &emailPattern();

} // namespace general_validations

// The validators as the forms' QML sees them: null when valid, else the
// message (possibly empty).
class GeneralValidations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] QVariant isNotEmpty(const QString &value) const;
    Q_INVOKABLE [[nodiscard]] QVariant passwordValidator(const QString &value) const;
    Q_INVOKABLE [[nodiscard]] QVariant confirmPasswordValidator(const QString &value, const QString &other) const;
};

} // namespace merdiva
