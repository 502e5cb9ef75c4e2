/*
 * Keeps the locale in use in memory and its stored copy in an INI file. initialize() loads the
 * copy and setLocale() replaces both; each announces the result through localeChanged.
 */
#include "localization.h"

#include <QSettings>
#include <QStandardPaths>

namespace merdiva {

namespace {
const QString kLocaleKey = QStringLiteral("locale");
}

Localization::Localization(QString storagePath, QObject *parent)
    : QObject(parent)
    , m_storagePath(std::move(storagePath))
{
}

QString Localization::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/locale.ini");
}

void Localization::initialize()
{
    const QSettings storage(m_storagePath, QSettings::IniFormat);
    const QString stored = storage.value(kLocaleKey).toString();
    // A missing value and an unsupported one such as "fr" both give "ar".
    m_locale = kSupportedLocales.contains(stored) ? stored : kStartLocale;
    Q_EMIT localeChanged();
}

void Localization::setLocale(const QString &locale)
{
    if (!kSupportedLocales.contains(locale))
        qFatal("Localization: unsupported locale \"%s\"", qUtf8Printable(locale));
    QSettings storage(m_storagePath, QSettings::IniFormat);
    storage.setValue(kLocaleKey, locale);
    storage.sync();
    // Checked after storing, so choosing the start locale explicitly is still written to the file,
    // though no signal follows.
    if (m_locale == locale)
        return;
    m_locale = locale;
    Q_EMIT localeChanged();
}

} // namespace merdiva
