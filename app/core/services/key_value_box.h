#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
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
// on disk when it returns (synchronous=FULL). A damaged file is set aside and
// a new box made in its place.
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

private:
    // Opens and prepares the file; the reason when it is damaged. Throws
    // StoreError when it cannot be opened at all.
    [[nodiscard]] std::optional<std::string> open();
    void close();
    // Moves the damaged file (and its journals) to "<file>.damaged"; that name.
    [[nodiscard]] QString setAside() const;

    sqlite3 *m_database = nullptr;
    QString m_filePath;
};

} // namespace merdiva
