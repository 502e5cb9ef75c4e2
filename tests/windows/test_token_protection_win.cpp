// The session token's protection on Windows (DPAPI): what is protected reads
// back for this user, is never the token in the clear, and anything else reads
// as no session; the settings store keeps the token only in that form.

#include "core/services/hive_services.h"
#include "platform/token_protection.h"
#include "support/qtest_std_string.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

using namespace merdiva;

// Lets std::string be a data column below and be read with QFETCH.
Q_DECLARE_METATYPE(std::string)

namespace {

// The text stored under `key` in the store file, read beside the store.
std::optional<std::string> storedValue(const QString &file, const char *key)
{
    sqlite3 *db = nullptr;
    // Opening read-only does not create the file, so a store that was never written gives nullopt
    // here and not an empty database.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it still has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::string> value;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM box WHERE key = ?", -1, &statement, nullptr) == SQLITE_OK) {
        // SQLITE_STATIC means SQLite does not copy the key, so the caller's text must live until
        // the statement is finalized.
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    }
    // The column's text belongs to the statement, so it was copied into `value` before this. The
    // statement goes before the connection, because sqlite3_close refuses while one is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

std::string hexToken()
{
    return "3f9a1c0e7b6d5a4f3e2d1c0b9a8f7e6d5c4b3a291807f6e5d4c3b2a190817263";
}

} // namespace

class TestTokenProtectionWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void protectedTokensReadBack_data()
    {
        QTest::addColumn<std::string>("token");
        QTest::newRow("the platform's 64 hex digits") << hexToken();
        QTest::newRow("one character") << std::string("x");
        QTest::newRow("empty") << std::string();
        QTest::newRow("utf-8 text") << std::string("\xd8\xb1\xd9\x85\xd8\xb2 token");
        // The length is given because a plain literal would end at the nul and leave only "ab".
        QTest::newRow("bytes with a nul") << std::string("ab\0cd", 5);
        QTest::newRow("4 KiB") << std::string(4096, 'k');
    }

    void protectedTokensReadBack()
    {
        QFETCH(std::string, token);
        const auto protection = createTokenProtection({});
        const std::string stored = protection->protect(token);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the prefix.
        QVERIFY2(stored.rfind("d1:", 0) == 0, stored.c_str());
        // An empty token is found in any text, and a single character can turn up in the protected
        // text by chance, so neither proves anything.
        if (token.size() > 1)
            QVERIFY2(stored.find(token) == std::string::npos, "the token is in the clear");
        // Another instance, as the next start of the program makes.
        QCOMPARE(createTokenProtection({})->unprotect(stored), std::optional<std::string>(token));
    }

    void whatWasNotProtectedForThisUserReadsAsNoSession_data()
    {
        QTest::addColumn<std::string>("stored");
        // The damaged rows are made from a really protected token, so that only the damage can be
        // the cause of a refusal.
        const std::string valid = createTokenProtection({})->protect(hexToken());
        std::string flipped = valid;
        // A byte inside the protected data (past the blob's header), changed.
        const std::size_t inside = valid.size() - 8;
        // Always a different character, yet still a base64 letter, so the text stays decodable and
        // the change has to be noticed in the protected data itself.
        flipped[inside] = flipped[inside] == 'A' ? 'B' : 'A';
        QTest::newRow("the token in the clear") << hexToken();
        QTest::newRow("empty") << std::string();
        QTest::newRow("the prefix alone") << std::string("d1:");
        QTest::newRow("not base64") << std::string("d1:***not base64***");
        QTest::newRow("base64 of no protected data") << std::string("d1:aGVsbG8gd29ybGQ=");
        QTest::newRow("protected data changed") << flipped;
        QTest::newRow("protected data cut short") << valid.substr(0, valid.size() / 2);
        // Drops the three characters of "d1:" and keeps the rest intact, so only the prefix is
        // wrong.
        QTest::newRow("another form's prefix") << "s1:" + valid.substr(3);
    }

    void whatWasNotProtectedForThisUserReadsAsNoSession()
    {
        QFETCH(std::string, stored);
        // No value at all, as opposed to the empty token above, which reads back as an optional
        // holding an empty string.
        QCOMPARE(createTokenProtection({})->unprotect(stored), std::optional<std::string>());
    }

    void theStoreKeepsTheTokenProtectedAndReadsItBack()
    {
        // Declared first and so destroyed last: the store opened below is gone before the folder
        // is removed, which matters on Windows, where an open file may not be deletable.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString token = QString::fromStdString(hexToken());
        {
            // The inner scope ends this store before the file is read from outside and opened
            // again.
            HiveServices store(folder.path(), createTokenProtection({}));
            store.setToken(token);
        }
        const QString file = QDir(folder.path()).filePath(QStringLiteral("merdiva_box.sqlite"));
        const std::optional<std::string> stored = storedValue(file, HiveServices::kTokenKey);
        QVERIFY(stored.has_value());
        QVERIFY2(stored->rfind("d1:", 0) == 0, stored->c_str());
        QVERIFY2(stored->find(hexToken()) == std::string::npos, "the store holds the token in the clear");
        // A new store with a new protection object, so the token can come only from the file.
        HiveServices again(folder.path(), createTokenProtection({}));
        QCOMPARE(again.getToken(), std::optional<QString>(token));
        again.removeToken();
        QCOMPARE(again.getToken(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestTokenProtectionWin)
#include "test_token_protection_win.moc"
