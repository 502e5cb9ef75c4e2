/*
 * Stores the session token, a few settings, lesson positions and study records in one key-value
 * box. Reads go through readStored(), which turns a store failure into an absent value, and a
 * removal the store refused is remembered in m_pendingRemovals so that the old value stays hidden.
 * Writes go through tryWrite(), which logs a failure and carries on, except for the token, whose
 * write lets the failure reach the caller. Positions and records are JSON objects kept as text and
 * keyed by student; a setter reads the whole object, changes one part and writes it all back.
 */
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
    // getToken() and setToken() dereference it without a check.
    Q_ASSERT(m_protection);
}

HiveServices::~HiveServices()
{
    // A last try for removals the store refused earlier. Each key has its own try block, so one
    // failure neither stops the others nor leaves the destructor as an exception.
    for (const QString &key : std::as_const(m_pendingRemovals)) {
        try {
            m_box->remove(key);
        } catch (const StoreError &error) {
            logError(QStringLiteral("The settings store still cannot be written: ") + QString::fromUtf8(error.what()));
        }
    }
}

bool HiveServices::tryWrite(const char *key, const std::function<void()> &write)
{
    try {
        write();
        // Reached only when write() did not throw. A new value must become readable again, while
        // after a failed write the mark stays and the older value remains hidden.
        m_pendingRemovals.remove(QString::fromLatin1(key));
        return true;
    } catch (const StoreError &error) {
        logError(QStringLiteral("The settings store cannot be written (%1): ").arg(QString::fromLatin1(key))
            + QString::fromUtf8(error.what()));
        return false;
    }
}

void HiveServices::removeLater(const char *key)
{
    // Read as absent from now on, whether or not the store takes it now.
    m_pendingRemovals.insert(QString::fromLatin1(key));
    // Success clears the mark just set, as the key is then really gone from the box. On failure
    // the mark lasts until a later write under this key succeeds or the destructor tries again.
    tryWrite(key, [this, key] { m_box->remove(QString::fromLatin1(key)); });
}

std::optional<KeyValueBox::Value> HiveServices::readStored(const char *key) const
{
    // Checked before the box, which may still hold the value that was to be removed.
    if (m_pendingRemovals.contains(QString::fromLatin1(key)))
        return std::nullopt;
    try {
        return m_box->read(QString::fromLatin1(key));
    } catch (const StoreError &error) {
        // Held by another program (a backup or virus scan) past the busy
        // wait: read as absent, so the student signs in again instead of the
        // program ending.
        if (!m_readFailureLogged) {
            // One log entry for this object's lifetime, however many reads fail.
            m_readFailureLogged = true;
            logError(QStringLiteral("The settings store cannot be read, it is treated as empty: ")
                + QString::fromStdString(error.what()));
        }
        return std::nullopt;
    }
}

void HiveServices::logWrongKind(const char *key, const char *found, const char *expected) const
{
    // Only the file can hold another kind than the program writes (damage,
    // or another program's hand): read as absent, the student signs in again
    // or the default applies, and the next write puts the right kind back.
    if (m_wrongKindLogged.contains(QString::fromLatin1(key)))
        return;
    // One entry per key, as a getter may be called often.
    m_wrongKindLogged.insert(QString::fromLatin1(key));
    logError(QStringLiteral("The settings store holds %1 under \"%2\" where %3 is expected; it is read as absent")
                 .arg(QLatin1String(found), QLatin1String(key), QLatin1String(expected)));
}

std::optional<QString> HiveServices::readText(const char *key) const
{
    const auto value = readStored(key);
    if (!value)
        return std::nullopt;
    if (!std::holds_alternative<QString>(*value)) {
        logWrongKind(key, "a boolean", "a text");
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
        logWrongKind(key, "a text", "a boolean");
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
    // No token leaves the stored one as it is; signing out takes removeToken().
    if (!token)
        return;
    const std::string protectedToken = m_protection->protect(token->toStdString());
    // Not wrapped in tryWrite(): a StoreError goes to the caller, and the line below is then
    // skipped, so a token pending removal stays hidden.
    m_box->write(QString::fromLatin1(kTokenKey), QString::fromStdString(protectedToken));
    m_pendingRemovals.remove(QString::fromLatin1(kTokenKey));
}

void HiveServices::removeToken()
{
    removeLater(kTokenKey);
}

std::optional<bool> HiveServices::getThemeMode() const
{
    return readBoolean(kDarkModeKey);
}

bool HiveServices::getAllowNotificationToApp() const
{
    // Allowed unless a stored false says otherwise; absent, unreadable and wrong-kind values all
    // count as true.
    return readBoolean(kAllowNotificationKey).value_or(true);
}

QString HiveServices::getLanguage() const
{
    // Calling an empty std::function would throw, hence the test. An empty answer falls back to
    // Arabic as well.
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
    // Text that does not parse gives an empty object, so damaged text reads as nothing stored.
    return stored ? QJsonDocument::fromJson(stored->toUtf8()).object() : QJsonObject();
}
} // namespace

std::optional<double> HiveServices::getLessonPosition(const QString &student, const QString &lesson) const
{
    // A missing student or lesson needs no check of its own: an absent member turns into an empty
    // object, and looking into that ends in an undefined value, which isDouble() rejects below.
    const QJsonValue seconds = positionsOf(readText(kLessonPositionsKey)).value(student).toObject().value(lesson);
    if (!seconds.isDouble() || seconds.toDouble() <= 0)
        return std::nullopt;
    return seconds.toDouble();
}

void HiveServices::setLessonPosition(const QString &student, const QString &lesson, double seconds)
{
    QJsonObject all = positionsOf(readText(kLessonPositionsKey));
    QJsonObject lessons = all.value(student).toObject();
    // Zero or less forgets the position, in line with getLessonPosition(), which reports such
    // values as absent: 93.5 is stored, 0 removes the lesson's entry.
    if (seconds > 0)
        lessons.insert(lesson, seconds);
    else
        lessons.remove(lesson);
    all.insert(student, lessons);
    const QString text = QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    tryWrite(kLessonPositionsKey, [this, &text] { m_box->write(QString::fromLatin1(kLessonPositionsKey), text); });
}

void HiveServices::removeLessonPositions()
{
    removeLater(kLessonPositionsKey);
}

// {student: {"last": {...}, "courses": {course id: {"lesson": id, "read": n, "total": n}}}}
QJsonObject HiveServices::studyRecords() const
{
    return positionsOf(readText(kStudyRecordsKey));
}

void HiveServices::writeStudyRecords(const QJsonObject &records)
{
    // Replaces the records of all students at once, so `records` must be the full object from
    // studyRecords() with the change made in it.
    const QString text = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
    tryWrite(kStudyRecordsKey, [this, &text] { m_box->write(QString::fromLatin1(kStudyRecordsKey), text); });
}

namespace {

QString courseKey(std::int64_t courseId)
{
    // Object keys in JSON are text, so lookups and writes must share this one form.
    return QString::number(courseId);
}

// Ids are kept as text: a double would round those beyond 2^53.
std::optional<std::int64_t> idIn(const QJsonValue &value)
{
    // Anything but text, an absent member included, becomes an empty string, which fails to parse
    // and gives no id. As a double, 9007199254740993 would come back as 9007199254740992.
    bool ok = false;
    const std::int64_t id = value.toString().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

} // namespace

std::optional<HiveServices::LastLesson> HiveServices::getLastLesson(const QString &student) const
{
    const QJsonObject last = studyRecords().value(student).toObject().value(QLatin1String("last")).toObject();
    const std::optional<std::int64_t> course = idIn(last.value(QLatin1String("course")));
    const std::optional<std::int64_t> lesson = idIn(last.value(QLatin1String("lesson")));
    const QString videoUrl = last.value(QLatin1String("videoUrl")).toString();
    // Both ids and the address are required; a missing title is returned empty and a missing
    // duration as 0.
    if (!course || !lesson || videoUrl.isEmpty())
        return std::nullopt;
    return LastLesson { .courseId = *course,
        .courseTitle = last.value(QLatin1String("courseTitle")).toString(),
        .lessonId = *lesson,
        .lessonTitle = last.value(QLatin1String("lessonTitle")).toString(),
        .videoUrl = videoUrl,
        .duration = last.value(QLatin1String("duration")).toDouble() };
}

void HiveServices::setLastLesson(const QString &student, const LastLesson &lesson)
{
    QJsonObject all = studyRecords();
    QJsonObject mine = all.value(student).toObject();
    const QJsonObject before = mine.value(QLatin1String("last")).toObject();
    // The same lesson again keeps the length the player learnt.
    const double duration = lesson.duration > 0 ? lesson.duration
        : before.value(QLatin1String("videoUrl")).toString() == lesson.videoUrl
        ? before.value(QLatin1String("duration")).toDouble()
        : 0;
    mine.insert(QLatin1String("last"),
        QJsonObject { { QLatin1String("course"), courseKey(lesson.courseId) },
            { QLatin1String("courseTitle"), lesson.courseTitle },
            { QLatin1String("lesson"), QString::number(lesson.lessonId) },
            { QLatin1String("lessonTitle"), lesson.lessonTitle }, { QLatin1String("videoUrl"), lesson.videoUrl },
            { QLatin1String("duration"), duration } });
    // The course entry is read and extended rather than built anew, which keeps its "read" and
    // "total". The JSON objects are copies, so each changed one has to be inserted back into its
    // parent, from the inside out.
    QJsonObject courses = mine.value(QLatin1String("courses")).toObject();
    QJsonObject course = courses.value(courseKey(lesson.courseId)).toObject();
    course.insert(QLatin1String("lesson"), QString::number(lesson.lessonId));
    courses.insert(courseKey(lesson.courseId), course);
    mine.insert(QLatin1String("courses"), courses);
    all.insert(student, mine);
    writeStudyRecords(all);
}

void HiveServices::setLastLessonDuration(const QString &student, const QString &videoUrl, double seconds)
{
    QJsonObject all = studyRecords();
    QJsonObject mine = all.value(student).toObject();
    QJsonObject last = mine.value(QLatin1String("last")).toObject();
    // A length reported for a video that is no longer the last lesson is dropped, as is one of
    // zero or less. An unchanged length saves a write.
    if (seconds <= 0 || last.value(QLatin1String("videoUrl")).toString() != videoUrl
        || last.value(QLatin1String("duration")).toDouble() == seconds)
        return;
    last.insert(QLatin1String("duration"), seconds);
    mine.insert(QLatin1String("last"), last);
    all.insert(student, mine);
    writeStudyRecords(all);
}

QJsonObject HiveServices::courseRecord(const QString &student, std::int64_t courseId) const
{
    // An unknown student or course gives an empty object.
    return studyRecords()
        .value(student)
        .toObject()
        .value(QLatin1String("courses"))
        .toObject()
        .value(courseKey(courseId))
        .toObject();
}

std::optional<std::int64_t> HiveServices::getLastLessonOf(const QString &student, std::int64_t courseId) const
{
    // Remembered per course, so it survives the student opening a lesson of another course, which
    // replaces "last".
    return idIn(courseRecord(student, courseId).value(QLatin1String("lesson")));
}

std::optional<HiveServices::CourseProgress> HiveServices::getCourseProgress(
    const QString &student, std::int64_t courseId) const
{
    const QJsonObject course = courseRecord(student, courseId);
    const QJsonValue read = course.value(QLatin1String("read"));
    const QJsonValue total = course.value(QLatin1String("total"));
    // An entry made by setLastLesson() alone has a lesson but no counts; it is reported as no
    // progress, not as 0 of 0.
    if (!read.isDouble() || !total.isDouble())
        return std::nullopt;
    return CourseProgress { read.toInt(), total.toInt() };
}

void HiveServices::setCourseProgress(const QString &student, std::int64_t courseId, CourseProgress progress)
{
    // Skips rewriting all records when nothing changed. Absent progress never equals a value, so a
    // first 0 of 0 is still written.
    if (getCourseProgress(student, courseId) == progress)
        return;
    QJsonObject all = studyRecords();
    QJsonObject mine = all.value(student).toObject();
    QJsonObject courses = mine.value(QLatin1String("courses")).toObject();
    QJsonObject course = courses.value(courseKey(courseId)).toObject();
    // Only the two counts are set, so the course's "lesson" stays.
    course.insert(QLatin1String("read"), progress.read);
    course.insert(QLatin1String("total"), progress.total);
    courses.insert(courseKey(courseId), course);
    mine.insert(QLatin1String("courses"), courses);
    all.insert(student, mine);
    writeStudyRecords(all);
}

void HiveServices::removeStudyRecords()
{
    // Forgets the records of every student, as they share this one key; lesson positions have
    // their own.
    removeLater(kStudyRecordsKey);
}

} // namespace merdiva
