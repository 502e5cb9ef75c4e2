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
#include <utility>
#include <vector>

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

// A store error that a damaged file caused, as opposed to a busy or
// unwritable one.
class DamagedStore : public StoreError
{
public:
    using StoreError::StoreError;
};

bool isDamage(int code)
{
    // A damaged file also shows as a malformed schema, as a format SQLite
    // will only read, or as sizes larger than SQLite takes: NOMEM and TOOBIG
    // on a file of a few pages are damage too.
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR || code == SQLITE_READONLY
        || code == SQLITE_NOMEM || code == SQLITE_TOOBIG;
}

[[noreturn]] void fail(sqlite3 *database, const std::string &what)
{
    const std::string message = what + ": " + sqlite3_errmsg(database);
    if (isDamage(sqlite3_errcode(database)))
        throw DamagedStore(message);
    throw StoreError(message);
}

} // namespace

static Statement prepare(sqlite3 *database, const char *sql, const QString &filePath)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(database, "settings store " + filePath.toStdString());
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

KeyValueBox::KeyValueBox(const QString &filePath)
    : m_filePath(filePath)
{
    if (!open())
        replaceDamaged();
}

QString KeyValueBox::damagedPath(const QString &filePath)
{
    return filePath + QStringLiteral(".damaged");
}

bool KeyValueBox::open() const
{
    const QByteArray path = m_filePath.toUtf8();
    makePrivate(path);
    const int opened = sqlite3_open_v2(
        path.constData(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const std::string reason = m_database != nullptr ? sqlite3_errmsg(m_database) : sqlite3_errstr(opened);
        sqlite3_close(m_database);
        m_database = nullptr;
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
    const int prepared = sqlite3_exec(m_database, setup, nullptr, nullptr, &message);
    if (prepared == SQLITE_BUSY || prepared == SQLITE_LOCKED) {
        // Still held: the box opens, and reads fail (reported by the caller)
        // until the other program lets go.
        sqlite3_free(message);
        return true;
    }
    if (isDamage(prepared)) {
        sqlite3_free(message);
        return false;
    }
    if (prepared != SQLITE_OK) {
        const std::string reason = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        sqlite3_close(m_database);
        m_database = nullptr;
        throw StoreError("cannot prepare the settings store " + m_filePath.toStdString() + ": " + reason);
    }
    // A file cut short or overwritten past its first page opens; the check
    // (a few pages, at start only) finds it before a write fails on it. The
    // full check, as rows out of key order pass the quick one, and then a
    // write lands where no read finds it.
    const Statement check = prepare(m_database, "PRAGMA integrity_check(1)", m_filePath);
    const int step = sqlite3_step(check.get());
    if (step == SQLITE_ROW) {
        const auto *verdict = reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0));
        return verdict != nullptr && std::string_view(verdict) == "ok";
    }
    return !isDamage(step);
}

void KeyValueBox::replaceDamaged() const
{
    // Whatever rows can still be read, before the file goes.
    std::vector<std::pair<std::string, std::pair<int, std::string>>> rescued;
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_database, "SELECT key, kind, value FROM box", -1, &raw, nullptr) == SQLITE_OK) {
            const Statement rows(raw);
            while (sqlite3_step(rows.get()) == SQLITE_ROW) {
                const auto column = [&rows](int index) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), index));
                    return text != nullptr ? std::string(text, size_t(sqlite3_column_bytes(rows.get(), index)))
                                           : std::string();
                };
                rescued.push_back({ column(0), { sqlite3_column_int(rows.get(), 1), column(2) } });
            }
        }
    }
    sqlite3_close(m_database);
    m_database = nullptr;

    // Set aside as it was, never deleted, with its journal (which must not be
    // rolled back into the fresh file).
    const QString aside = damagedPath(m_filePath);
    const QString journal = m_filePath + QStringLiteral("-journal");
    QFile::remove(aside);
    QFile::remove(aside + QStringLiteral("-journal"));
    if (!QFile::rename(m_filePath, aside))
        throw StoreError("cannot set the damaged settings store " + m_filePath.toStdString() + " aside");
    if (QFile::exists(journal))
        QFile::rename(journal, aside + QStringLiteral("-journal"));

    if (!open())
        throw StoreError("the fresh settings store " + m_filePath.toStdString() + " cannot be used");
    for (const auto &[key, value] : rescued) {
        const Statement statement
            = prepare(m_database, "INSERT OR REPLACE INTO box(key, kind, value) VALUES(?1, ?2, ?3)", m_filePath);
        sqlite3_bind_text(statement.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement.get(), 2, value.first);
        sqlite3_bind_text(statement.get(), 3, value.second.data(), int(value.second.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement.get());
    }
    logError(QStringLiteral("The settings store was damaged; it was set aside as %1 and a new one started with %2 "
                            "value(s) that could still be read")
                 .arg(aside)
                 .arg(rescued.size()));
}

template<class Step> auto KeyValueBox::recovering(Step step) const
{
    try {
        return step();
    } catch (const DamagedStore &) {
        replaceDamaged();
        return step();
    }
}

KeyValueBox::~KeyValueBox()
{
    sqlite3_close(m_database);
}

std::optional<KeyValueBox::Value> KeyValueBox::read(const QString &key) const
{
    return recovering([this, &key]() -> std::optional<Value> {
        const Statement statement = prepare(m_database, "SELECT kind, value FROM box WHERE key = ?1", m_filePath);
        bindText(statement.get(), 1, key);
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE)
            return std::nullopt;
        if (step != SQLITE_ROW)
            fail(m_database, "cannot read the settings store");
        const auto kind = Kind(sqlite3_column_int(statement.get(), 0));
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1));
        const QString value = QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), 1));
        if (kind == Kind::Boolean)
            return Value(value == QLatin1String("1"));
        return Value(value);
    });
}

void KeyValueBox::write(const QString &key, const Value &value)
{
    recovering([this, &key, &value] {
        const Statement statement = prepare(m_database,
            "INSERT INTO box(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
            m_filePath);
        bindText(statement.get(), 1, key);
        if (const auto *text = std::get_if<QString>(&value)) {
            sqlite3_bind_int(statement.get(), 2, int(Kind::Text));
            bindText(statement.get(), 3, *text);
        } else {
            sqlite3_bind_int(statement.get(), 2, int(Kind::Boolean));
            bindText(statement.get(), 3, std::get<bool>(value) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            fail(m_database, "cannot write the settings store");
    });
}

void KeyValueBox::remove(const QString &key)
{
    recovering([this, &key] {
        const Statement statement = prepare(m_database, "DELETE FROM box WHERE key = ?1", m_filePath);
        bindText(statement.get(), 1, key);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            fail(m_database, "cannot write the settings store");
    });
}

} // namespace merdiva
