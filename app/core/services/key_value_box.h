#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

struct sqlite3;

namespace merdiva {

// Raised when the box cannot be opened or written.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One box of texts and booleans by key, kept in an SQLite file. Every write is
// on disk when it returns (synchronous=FULL). A file that turns out damaged
// (not a database, truncated, overwritten), at opening or later, is set aside
// as "<file>.damaged" and a fresh box takes its place with every value that
// could still be read, so a damaged file never locks the student out.
class KeyValueBox
{
public:
    using Value = std::variant<QString, bool>;

    explicit KeyValueBox(const QString &filePath);
    ~KeyValueBox();
    KeyValueBox(const KeyValueBox &) = delete;
    KeyValueBox &operator=(const KeyValueBox &) = delete;

    [[nodiscard]] std::optional<Value> read(const QString &key) const;
    void write(const QString &key, const Value &value);
    void remove(const QString &key);

    // Where a damaged file is set aside.
    [[nodiscard]] static QString damagedPath(const QString &filePath);

private:
    // Opens the file; false when it is damaged (the database stays open for
    // the rescue). Throws StoreError when it cannot be opened at all.
    bool open() const;
    // Sets the damaged file aside and starts a fresh one with what it held.
    void replaceDamaged() const;
    // Runs `step` again on a fresh box when it met a damaged file.
    template<class Step> auto recovering(Step step) const;

    mutable sqlite3 *m_database = nullptr;
    QString m_filePath;
};

} // namespace merdiva
