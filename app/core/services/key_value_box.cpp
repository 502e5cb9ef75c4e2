#include "key_value_box.h"

#include "core/utils/logger.h"

#include <QFile>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>
#include <string_view>

namespace merdiva {

namespace {

// How each value is stored: the kind column tells texts from booleans, so a
// read of the wrong kind can be told apart from an absent key.
constexpr int kBusyTimeoutMs = 2000;

enum class Kind : int {
    Text = 1,
    Boolean = 2,
};

struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr const char *kReadSql = "SELECT kind, value FROM box WHERE key = ?1";
constexpr const char *kWriteSql = "INSERT INTO box(key, kind, value) VALUES(?1, ?2, ?3) "
                                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char *kRemoveSql = "DELETE FROM box WHERE key = ?1";

} // namespace

static Statement prepare(sqlite3 *database, const char *sql, const QString &filePath)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw StoreError("settings store " + filePath.toStdString() + ": " + sqlite3_errmsg(database));
    return Statement(statement);
}

static void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Makes the store file readable by its user alone before SQLite opens it
// (SQLite gives its journal the same mode).
static void makePrivate(const QByteArray &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return; // SQLite's open reports the reason
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

namespace {

// What SQLite answers for a file that is not a store, has broken pages, holds
// something in the way of the box or cannot be written: damage, not a passing
// condition.
bool isDamage(int code)
{
    // A broken record can claim more memory than there is or a value larger
    // than SQLite takes: NOMEM and TOOBIG on a file of a few pages are damage too.
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR || code == SQLITE_READONLY
        || code == SQLITE_NOMEM || code == SQLITE_TOOBIG;
}

bool isHeld(int code)
{
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// A file SQLite opens may still be damaged: its pages, or a box that is not
// the one this program makes. SQLITE_OK when sound.
int checkSound(sqlite3 *database)
{
    sqlite3_stmt *raw = nullptr;
    int code = sqlite3_prepare_v2(database, "PRAGMA quick_check", -1, &raw, nullptr);
    const Statement check(raw);
    if (code != SQLITE_OK)
        return code;
    code = sqlite3_step(check.get());
    if (code != SQLITE_ROW)
        return code;
    const auto *verdict = reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok")
        return SQLITE_CORRUPT;
    // A file of a newer format version SQLite only reads.
    if (sqlite3_db_readonly(database, "main") == 1)
        return SQLITE_READONLY;
    for (const char *sql : { kReadSql, kWriteSql, kRemoveSql }) {
        sqlite3_stmt *statement = nullptr;
        code = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
        sqlite3_finalize(statement);
        if (code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

} // namespace

KeyValueBox::KeyValueBox(const QString &filePath)
    : m_filePath(filePath)
{
    const std::optional<std::string> damage = open();
    if (!damage)
        return;
    // The file is kept beside the new store, so nothing is thrown away; the
    // student signs in again.
    const QString keptAs = setAside();
    logError(QStringLiteral("The settings store was damaged (%1); it is kept as %2 and a new one is used")
                 .arg(QString::fromStdString(*damage), keptAs));
    if (const std::optional<std::string> again = open())
        throw StoreError("cannot make a new settings store " + filePath.toStdString() + ": " + *again);
}

std::optional<std::string> KeyValueBox::open()
{
    const QByteArray path = m_filePath.toUtf8();
    makePrivate(path);
    const int opened = sqlite3_open_v2(
        path.constData(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const std::string reason = m_database != nullptr ? sqlite3_errmsg(m_database) : sqlite3_errstr(opened);
        close();
        throw StoreError("cannot open the settings store " + m_filePath.toStdString() + ": " + reason);
    }
    // Another program holding the file (a backup, a virus scan) is waited for
    // briefly on every statement.
    sqlite3_busy_timeout(m_database, kBusyTimeoutMs);
    const char *setup = "PRAGMA synchronous=FULL;"
                        "CREATE TABLE IF NOT EXISTS box("
                        " key TEXT PRIMARY KEY NOT NULL,"
                        " kind INTEGER NOT NULL,"
                        " value TEXT NOT NULL) WITHOUT ROWID;";
    char *message = nullptr;
    int code = sqlite3_exec(m_database, setup, nullptr, nullptr, &message);
    std::string reason = message != nullptr ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    if (code == SQLITE_OK) {
        code = checkSound(m_database);
        reason = sqlite3_errmsg(m_database);
    }
    // Still held: the box opens, and reads fail (reported by the caller)
    // until the other program lets go.
    if (code == SQLITE_OK || isHeld(code))
        return std::nullopt;
    close();
    if (isDamage(code))
        return reason;
    throw StoreError("cannot prepare the settings store " + m_filePath.toStdString() + ": " + reason);
}

void KeyValueBox::close()
{
    sqlite3_close(m_database);
    m_database = nullptr;
}

QString KeyValueBox::setAside() const
{
    const QString keptAs = m_filePath + QStringLiteral(".damaged");
    // The journal files go with it: left behind, SQLite would apply them to
    // the new store.
    for (const char *suffix : { "", "-journal", "-wal", "-shm" }) {
        const QString from = m_filePath + QLatin1String(suffix);
        const QString to = keptAs + QLatin1String(suffix);
        if (!QFile::exists(from))
            continue;
        QFile::remove(to);
        if (!QFile::rename(from, to))
            throw StoreError("cannot set the damaged settings store " + from.toStdString() + " aside");
    }
    return keptAs;
}

KeyValueBox::~KeyValueBox()
{
    close();
}

std::optional<KeyValueBox::Value> KeyValueBox::read(const QString &key) const
{
    const Statement statement = prepare(m_database, kReadSql, m_filePath);
    bindText(statement.get(), 1, key);
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE)
        return std::nullopt;
    if (step != SQLITE_ROW)
        throw StoreError("cannot read the settings store: " + std::string(sqlite3_errmsg(m_database)));
    const auto kind = Kind(sqlite3_column_int(statement.get(), 0));
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1));
    const QString value = QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), 1));
    if (kind == Kind::Boolean)
        return Value(value == QLatin1String("1"));
    return Value(value);
}

void KeyValueBox::write(const QString &key, const Value &value)
{
    const Statement statement = prepare(m_database, kWriteSql, m_filePath);
    bindText(statement.get(), 1, key);
    if (const auto *text = std::get_if<QString>(&value)) {
        sqlite3_bind_int(statement.get(), 2, int(Kind::Text));
        bindText(statement.get(), 3, *text);
    } else {
        sqlite3_bind_int(statement.get(), 2, int(Kind::Boolean));
        bindText(statement.get(), 3, std::get<bool>(value) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw StoreError("cannot write the settings store: " + std::string(sqlite3_errmsg(m_database)));
}

void KeyValueBox::remove(const QString &key)
{
    const Statement statement = prepare(m_database, kRemoveSql, m_filePath);
    bindText(statement.get(), 1, key);
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw StoreError("cannot write the settings store: " + std::string(sqlite3_errmsg(m_database)));
}

} // namespace merdiva
