/*
 * Reads one table of texts for each supported locale into memory at construction and answers
 * lookups from those tables afterwards. The locale in use is held by Localization: a switch made
 * here goes to it, and its change signal is passed on, which lets QML bindings follow. The free
 * functions at the end reach the service through the registry and check first that it is
 * registered, so they can be called at any time during start-up.
 */
#include "translations.h"

#include "di/qml_singleton.h"
#include "localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace merdiva {

namespace {

// Either returns the table of a well-formed JSON object or ends the process through qFatal, so
// callers have no error to handle.
QHash<QString, QString> readTranslationFile(const QString &locale)
{
    const QString path = QStringLiteral(":/assets/translations/%1.json").arg(locale);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Translations: the asset %s is missing", qUtf8Printable(path));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("Translations: the asset %s is not a JSON object: %s", qUtf8Printable(path),
            qUtf8Printable(error.errorString()));
    QHash<QString, QString> texts;
    const QJsonObject object = document.object();
    // A value that is not a string becomes an empty text, yet its key still counts as present.
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

} // namespace

// The Localization is kept by reference and must outlive this service.
TranslationService::TranslationService(Localization &localization, QObject *parent)
    : QObject(parent)
    , m_localization(localization)
{
    for (const QString &locale : Localization::kSupportedLocales)
        m_texts.insert(locale, readTranslationFile(locale));
    connect(&m_localization, &Localization::localeChanged, this, &TranslationService::localeChanged);
}

TranslationService *TranslationService::create(QQmlEngine *, QJSEngine *)
{
    return registrySingleton<TranslationService>();
}

QString TranslationService::locale() const
{
    // Localization has an empty locale until it is initialized; the start locale stands in, so
    // lookups already find a table.
    return m_localization.locale().isEmpty() ? Localization::kStartLocale : m_localization.locale();
}

QVariantList TranslationService::languages()
{
    // Endonyms: a student who cannot read the current language still finds
    // their own.
    static const QHash<QString, QString> names {
        { QStringLiteral("ar"), QStringLiteral("العربية") },
        { QStringLiteral("en"), QStringLiteral("English") },
    };
    QVariantList languages;
    for (const QString &code : Localization::kSupportedLocales)
        languages.append(
            QVariantMap { { QStringLiteral("code"), code }, { QStringLiteral("name"), names.value(code) } });
    return languages;
}

void TranslationService::setLocale(const QString &locale)
{
    m_localization.setLocale(locale);
}

void TranslationService::switchToNextLanguage()
{
    const auto &locales = Localization::kSupportedLocales;
    // With "ar" and "en", "en" is at index 1 and (1 + 1) % 2 = 0 leads back to "ar".
    setLocale(locales.at((locales.indexOf(locale()) + 1) % locales.size()));
}

QString TranslationService::text(const QString &key) const
{
    // With the fallback locale itself in use, both passes search the same table and a missing key
    // still ends at the return below.
    for (const QString &candidate : { locale(), Localization::kFallbackLocale }) {
        const auto texts = m_texts.constFind(candidate);
        if (texts == m_texts.constEnd())
            continue;
        const auto found = texts->constFind(key);
        if (found != texts->constEnd())
            return *found;
    }
    return key;
}

bool TranslationService::hasKey(const QString &locale, const QString &key) const
{
    // Looks in the given locale alone, without the fallback text() uses; an unsupported locale
    // yields an empty table and so false.
    return m_texts.value(locale).contains(key);
}

QStringList TranslationService::keys(const QString &locale) const
{
    return m_texts.value(locale).keys();
}

QString translate(const QString &key)
{
    ServiceRegistry &services = registry();
    if (!services.isRegistered<TranslationService>())
        return key;
    return services.find<TranslationService>().text(key);
}

QString currentLanguage()
{
    ServiceRegistry &services = registry();
    if (!services.isRegistered<TranslationService>())
        return Localization::kStartLocale;
    return services.find<TranslationService>().locale();
}

} // namespace merdiva
