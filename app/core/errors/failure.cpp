/*
 * Holds the failure texts, each translated on first use and then kept, so a later change of locale
 * does not alter them.
 */
#include "failure.h"

#include "core/services/translations.h"

namespace merdiva {

QString Failure::toString() const
{
    return QStringLiteral("Failure(message: ") + message + QLatin1Char(')');
}

const QString &noInternetConnection()
{
    static const QString text = translate(QStringLiteral("noInternet"));
    return text;
}

const QString &unexpectedFailureMessage()
{
    static const QString text = translate(QStringLiteral("unexpectedError"));
    return text;
}

void failureOrMisuse(const char *what)
{
    // Ends the program, as the header's noreturn promises.
    qFatal("FailureOr: %s", what);
}

} // namespace merdiva
