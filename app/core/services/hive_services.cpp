#include "hive_services.h"

#include "core/utils/logger.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace merdiva {

HiveServices::HiveServices(
    const QString &folder, std::unique_ptr<TokenProtection> protection, std::function<QString()> currentLanguage)
    : m_box(std::make_unique<KeyValueBox>(QDir(folder).filePath(QString::fromLatin1(kBoxFileName))))
    , m_protection(std::move(protection))
    , m_currentLanguage(std::move(currentLanguage))
{
    Q_ASSERT(m_protection);
}

std::optional<KeyValueBox::Value> HiveServices::readStored(const char *key) const
{
    try {
        return m_box->read(QString::fromLatin1(key));
    } catch (const StoreError &error) {
        // Held by another program (a backup or virus scan) past the busy
        // wait: read as absent, so the student signs in again instead of the
        // program ending.
        if (!m_readFailureLogged) {
            m_readFailureLogged = true;
            logError(QStringLiteral("The settings store cannot be read, it is treated as empty: ")
                + QString::fromStdString(error.what()));
        }
        return std::nullopt;
    }
}

void HiveServices::reportWrongKind(const char *key) const
{
    // The program writes each key with one kind: another kind comes from a
    // damaged or foreign file, which reads as absent like an unreadable one.
    logError(QStringLiteral("The settings store holds \"%1\" in another kind; it is treated as absent")
                 .arg(QString::fromLatin1(key)));
}

std::optional<QString> HiveServices::readText(const char *key) const
{
    const auto value = readStored(key);
    if (!value)
        return std::nullopt;
    if (!std::holds_alternative<QString>(*value)) {
        reportWrongKind(key);
        return std::nullopt;
    }
    return std::get<QString>(*value);
}

std::optional<bool> HiveServices::readBoolean(const char *key) const
{
    const auto value = readStored(key);
    if (!value)
        return std::nullopt;
    if (!std::holds_alternative<bool>(*value)) {
        reportWrongKind(key);
        return std::nullopt;
    }
    return std::get<bool>(*value);
}

std::optional<QString> HiveServices::getToken() const
{
    const auto stored = readText(kTokenKey);
    if (!stored)
        return std::nullopt;
    // A token protected for another user or key reads as no session.
    const auto token = m_protection->unprotect(stored->toStdString());
    if (!token)
        return std::nullopt;
    return QString::fromStdString(*token);
}

void HiveServices::setToken(const std::optional<QString> &token)
{
    if (!token)
        return;
    const std::string protectedToken = m_protection->protect(token->toStdString());
    m_box->write(QString::fromLatin1(kTokenKey), QString::fromStdString(protectedToken));
}

void HiveServices::removeToken()
{
    m_box->remove(QString::fromLatin1(kTokenKey));
}

std::optional<bool> HiveServices::getThemeMode() const
{
    return readBoolean(kDarkModeKey);
}

bool HiveServices::getAllowNotificationToApp() const
{
    return readBoolean(kAllowNotificationKey).value_or(true);
}

QString HiveServices::getLanguage() const
{
    const QString language = m_currentLanguage ? m_currentLanguage() : QString();
    return language.isEmpty() ? QStringLiteral("ar") : language;
}

} // namespace merdiva

namespace merdiva {

namespace {
// One JSON object {student: {lesson: seconds}} under one key, so sign-out
// forgets all of them in one write.
QJsonObject positionsOf(const std::optional<QString> &stored)
{
    return stored ? QJsonDocument::fromJson(stored->toUtf8()).object() : QJsonObject();
}
} // namespace

std::optional<double> HiveServices::getLessonPosition(const QString &student, const QString &lesson) const
{
    const QJsonValue seconds = positionsOf(readText(kLessonPositionsKey)).value(student).toObject().value(lesson);
    if (!seconds.isDouble() || seconds.toDouble() <= 0)
        return std::nullopt;
    return seconds.toDouble();
}

void HiveServices::setLessonPosition(const QString &student, const QString &lesson, double seconds)
{
    QJsonObject all = positionsOf(readText(kLessonPositionsKey));
    QJsonObject lessons = all.value(student).toObject();
    if (seconds > 0)
        lessons.insert(lesson, seconds);
    else
        lessons.remove(lesson);
    all.insert(student, lessons);
    m_box->write(
        QString::fromLatin1(kLessonPositionsKey), QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

void HiveServices::removeLessonPositions()
{
    m_box->remove(QString::fromLatin1(kLessonPositionsKey));
}

} // namespace merdiva
