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
// on disk when it returns (synchronous=FULL).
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
    sqlite3 *m_database = nullptr;
    QString m_filePath;
};

} // namespace merdiva
