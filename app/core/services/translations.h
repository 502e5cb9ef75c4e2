#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace merdiva {

class Localization;

// Texts by translation key, from assets/translations/<locale>.json. A key
// missing from the locale in use falls back to the fallback locale; a text
// that is no key at all (a course title) comes back unchanged. QML knows it
// as "Translations"; in C++ that name is the course record's localised title.
class TranslationService : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Translations)
    QML_SINGLETON
    // QML reads it so that translated texts are re-evaluated when it changes.
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    // The languages the student can choose, each named in itself: code and
    // name, in the order of the supported locales.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    explicit TranslationService(Localization &localization, QObject *parent = nullptr);
    static TranslationService *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString locale() const;
    [[nodiscard]] static QVariantList languages();
    // The language switch: applied at once and kept for the next start.
    Q_INVOKABLE void setLocale(const QString &locale);
    // The language after the one in use, round the supported locales: what
    // the account menu's language entry switches to.
    Q_INVOKABLE void switchToNextLanguage();
    Q_INVOKABLE [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] bool hasKey(const QString &locale, const QString &key) const;
    // Every key of one locale's file.
    [[nodiscard]] QStringList keys(const QString &locale) const;

Q_SIGNALS:
    void localeChanged();

private:
    QHash<QString, QHash<QString, QString>> m_texts; // locale -> key -> text
    Localization &m_localization;
};

// The one translation lookup: the text of `key` in the locale in use, or `key`
// itself when it is no key (or before translations are registered). Named
// apart from QObject::tr, which would hide it inside every QObject.
[[nodiscard]] QString translate(const QString &key);

// The interface language ("ar" or "en"); the start locale before translations
// are registered.
[[nodiscard]] QString currentLanguage();

} // namespace merdiva
