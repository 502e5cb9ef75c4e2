/*
 * Checks form values and reports the outcome as an optional: empty when valid, otherwise the
 * message to show. The free functions hold the rules, and the class methods only pass QML's
 * strings to them and convert the answer.
 */
#include "general_validations.h"

#include "core/services/translations.h"

#include <QRegularExpression>

namespace merdiva {

namespace general_validations {

namespace {

std::optional<QString> message(const char *key)
{
    return translate(QString::fromLatin1(key));
}

} // namespace

const QString &emailPattern()
{
    static const QString pattern = QStringLiteral(
        R"re((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9]))\.){3}(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9])|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re");
    return pattern;
}

std::optional<QString> isNotEmpty(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return message("cantBeEmpty");
    return std::nullopt;
}

// An absent value passes, but an empty one has 0 characters and fails. Three emoji of two UTF-16
// units each count as 3, not 6, and are too short.
std::optional<QString> passwordValidator(const std::optional<QString> &value)
{
    // Characters as people count them, not UTF-16 units.
    if (value && value->toUcs4().size() < 6)
        return message("shortPassword");
    return std::nullopt;
}

std::optional<QString> confirmPasswordValidator(
    const std::optional<QString> &value, const std::optional<QString> &other)
{
    // This is a present but empty message, so callers must test whether there is a result, not
    // whether its text is empty.
    if (!value || value->isEmpty())
        return QString();
    if (value->trimmed() != other.value_or(QString()).trimmed())
        return message("passwordDoesntMatch");
    return std::nullopt;
}

std::optional<QString> emailValidator(const std::optional<QString> &value)
{
    // Unlike passwordValidator, an absent value is invalid here.
    static const QRegularExpression pattern(emailPattern());
    if (value && pattern.match(*value).hasMatch())
        return std::nullopt;
    return message("invalidEmail");
}

} // namespace general_validations

namespace {

QVariant forQml(const std::optional<QString> &result)
{
    // A null pointer reaches QML as null, whereas a default QVariant would arrive as undefined.
    return result ? QVariant(*result) : QVariant::fromValue(nullptr);
}

} // namespace

QVariant GeneralValidations::isNotEmpty(const QString &value) const
{
    return forQml(general_validations::isNotEmpty(value));
}

QVariant GeneralValidations::passwordValidator(const QString &value) const
{
    return forQml(general_validations::passwordValidator(value));
}

QVariant GeneralValidations::confirmPasswordValidator(const QString &value, const QString &other) const
{
    return forQml(general_validations::confirmPasswordValidator(value, other));
}

} // namespace merdiva
