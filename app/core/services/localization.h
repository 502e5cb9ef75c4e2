#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace merdiva {

// The localisation layer: the locale in use, chosen from "ar" and "en". Starts
// in Arabic; a locale chosen at run time is stored and restored at the next
// start. Its storage is its own, apart from the settings store.
class Localization : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)

public:
    static inline const QStringList kSupportedLocales { QStringLiteral("ar"), QStringLiteral("en") };
    static inline const QString kStartLocale = QStringLiteral("ar");
    static inline const QString kFallbackLocale = QStringLiteral("ar");

    // `storagePath` is the file that keeps the chosen locale.
    explicit Localization(QString storagePath, QObject *parent = nullptr);

    // Reads back the stored locale; with none stored, the start locale applies.
    void initialize();

    // The locale in use; empty before initialize().
    [[nodiscard]] QString locale() const { return m_locale; }

    // Uses and stores `locale`; an unsupported one is a programming error.
    void setLocale(const QString &locale);

    // The file beside the other per-user application data.
    [[nodiscard]] static QString defaultStoragePath();

Q_SIGNALS:
    void localeChanged();

private:
    QString m_storagePath;
    QString m_locale;
};

} // namespace merdiva
