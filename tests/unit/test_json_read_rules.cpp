// The read and write rules that every record uses, and the depth-limited parse.

#include "records/content_model.h"
#include "records/json_read_rules.h"
#include "records/notification_model.h"
#include "records/purchase_course_model.h"
#include "support/record_test_utils.h"

#include <QtTest>

#include <functional>
#include <map>
#include <string>

using namespace merdiva;
using merdiva::test::dumped;
using merdiva::test::json;
using merdiva::test::readError;

namespace {

// Each rule applied to the member "v", its result written back as JSON.
const std::map<QString, std::function<Json(const Json &)>> &rules()
{
    // The keys are the names used in the "rule" column of readRules_data, so both must change
    // together. Being static, the table is built on the first call and then shared by all rows.
    static const std::map<QString, std::function<Json(const Json &)>> table {
        { QStringLiteral("int"), [](const Json &o) { return toJsonValue(readInt(o, "v")); } },
        { QStringLiteral("int, 0"), [](const Json &o) { return toJsonValue(readIntOr0(o, "v")); } },
        { QStringLiteral("num to int"), [](const Json &o) { return toJsonValue(readNumToInt(o, "v")); } },
        { QStringLiteral("text"), [](const Json &o) { return toJsonValue(readText(o, "v")); } },
        { QStringLiteral("text, \"\""), [](const Json &o) { return toJsonValue(readTextOrEmpty(o, "v")); } },
        { QStringLiteral("bool"), [](const Json &o) { return toJsonValue(readBool(o, "v")); } },
        { QStringLiteral("bool, false"), [](const Json &o) { return toJsonValue(readBoolOrFalse(o, "v")); } },
        { QStringLiteral("any"), [](const Json &o) { return toJsonValue(readAny(o, "v")); } },
        { QStringLiteral("text form"), [](const Json &o) { return toJsonValue(readTextForm(o, "v")); } },
        { QStringLiteral("real"), [](const Json &o) { return toJsonValue(readReal(o, "v")); } },
        { QStringLiteral("int from text"), [](const Json &o) { return toJsonValue(readIntFromText(o, "v")); } },
        { QStringLiteral("checked int"),
            [](const Json &o) {
                // The check hands back no value. "ok" stands for having passed, and a broken rule
                // shows as a thrown error.
                checkIntOrNull(o, "v");
                return Json("ok");
            } },
        { QStringLiteral("checked text"),
            [](const Json &o) {
                checkTextOrNull(o, "v");
                return Json("ok");
            } },
    };
    return table;
}

// Builds arrays within arrays with an empty one innermost: depth 2 gives [[]], which counts as two
// levels.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Checks the rules on small inputs first, then through whole records, lists and the parser. Most
// tests take their rows from a _data method of the same name, and readError turns a thrown read
// error into a value that the test can inspect.
class TestJsonReadRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("value"); // JSON text of "v"; empty: the key is absent
        QTest::addColumn<QByteArray>("expected"); // the result as JSON; "error": the read fails

        // Adds a row named after its input, such as "int: 5". An empty value means an absent key
        // and is named "absent"; an empty JSON text has to be written with its quotes.
        const auto row = [](const char *rule, const char *value, const char *expected) {
            QTest::addRow("%s: %s", rule, *value ? value : "absent")
                << QString::fromUtf8(rule) << QByteArray(value) << QByteArray(expected);
        };
        row("int", "5", "5");
        row("int", "-0", "0");
        row("int", "null", "null");
        row("int", "", "null");
        // The kind of number counts, not its value: 5.0 and 1e2 are whole but written as reals, so
        // the strict rule refuses them.
        row("int", "5.0", "error");
        row("int", "1e2", "error");
        row("int", "\"5\"", "error");
        row("int", "true", "error");
        row("int", "{}", "error");
        // Both ends of the signed 64-bit range are read exactly. One more than the largest has to
        // fail instead of wrapping to a negative number.
        row("int", "9223372036854775807", "9223372036854775807");
        row("int", "-9223372036854775808", "-9223372036854775808");
        row("int", "9223372036854775808", "error");
        // The default covers an absent key and null. A value of the wrong kind is still an error
        // and does not turn into 0.
        row("int, 0", "", "0");
        row("int, 0", "null", "0");
        row("int, 0", "7", "7");
        row("int, 0", "2.5", "error");
        // The fraction is cut off towards zero: -99.9 gives -99, where rounding down would give
        // -100.
        row("num to int", "99.9", "99");
        row("num to int", "-99.9", "-99");
        row("num to int", "7", "7");
        row("num to int", "", "null");
        row("num to int", "\"99\"", "error");
        row("num to int", "1e300", "error");
        // The largest signed 64-bit integer is about 9.22e18, so 9.3e18 is just out of range. The
        // smallest, in the next row, is exact as a real and is accepted.
        row("num to int", "9.3e18", "error");
        row("num to int", "-9.223372036854775808e18", "-9223372036854775808");
        row("text", "\"\u0645\u0631\u062d\u0628\u0627\"", "\"\u0645\u0631\u062d\u0628\u0627\"");
        row("text", "\"\"", "\"\"");
        row("text", "null", "null");
        row("text", "5", "error");
        // With this rule an absent key and an empty text give the same result; the plain text rule
        // keeps them apart as null and "".
        row("text, \"\"", "", "\"\"");
        row("text, \"\"", "false", "error");
        row("bool", "true", "true");
        row("bool", "", "null");
        // There is no conversion to bool: neither 0 nor the text "true" is accepted, and the
        // default below does not hide the text "false".
        row("bool", "0", "error");
        row("bool", "\"true\"", "error");
        row("bool, false", "", "false");
        row("bool, false", "\"false\"", "error");
        // The value passes through untouched, including the null inside the list and the real 2.0,
        // which must not become 2.
        row("any", "{\"a\":[1,2.0,null]}", "{\"a\":[1,2.0,null]}");
        row("any", "null", "null");
        row("text form", "false", "\"false\"");
        row("text form", "3", "\"3\"");
        // Reals keep a sign of their kind: 3.0 becomes "3.0" while the integer 3 becomes "3", and
        // negative zero keeps its minus.
        row("text form", "3.0", "\"3.0\"");
        row("text form", "4.5", "\"4.5\"");
        row("text form", "-0.0", "\"-0.0\"");
        // These four rows fix where the notation changes. 0.000001 is written out and 1.5e-7 is
        // not; 1e20 is written with all its digits and 1e21 gets an exponent with a plus sign.
        row("text form", "0.000001", "\"0.000001\"");
        row("text form", "1.5e-7", "\"1.5e-7\"");
        row("text form", "1e20", "\"100000000000000000000.0\"");
        row("text form", "1e21", "\"1e+21\"");
        // The largest unsigned 64-bit integer fits neither a signed integer nor a real without
        // loss, so its digits must come from the unsigned value.
        row("text form", "18446744073709551615", "\"18446744073709551615\"");
        row("text form", "\"x\"", "\"x\"");
        // Lists and objects become their compact JSON text; the backslashes come from writing that
        // text as a JSON string again.
        row("text form", "{\"a\":[1]}", "\"{\\\"a\\\":[1]}\"");
        row("text form", "", "null");
        // This rule accepts numbers and numeric text, allowing outer spaces and one leading plus
        // sign. The result is a real, so 4 is written back as 4.0.
        row("real", "\"4.5\"", "4.5");
        row("real", "\" 4.5 \"", "4.5");
        row("real", "\"+2\"", "2.0");
        row("real", "4", "4.0");
        row("real", "", "0.0");
        row("real", "null", "0.0");
        // Absent and null give 0.0, but text that is no finite number fails, the empty text
        // included. Common number parsers accept "Infinity" and "nan", so those spellings need
        // rows of their own.
        row("real", "\"abc\"", "error");
        row("real", "\"\"", "error");
        row("real", "\"+-2\"", "error");
        row("real", "\"Infinity\"", "error");
        row("real", "\"nan\"", "error");
        row("real", "\"1e400\"", "error");
        row("real", "true", "error");
        row("int from text", "\"15\"", "15");
        row("int from text", "15", "15");
        row("int from text", "\" -7 \"", "-7");
        row("int from text", "\"+7\"", "7");
        // Two different fallbacks: an absent key or null gives 0, while a value that is present
        // but is no integer gives null. None of the rows for this rule expects an error.
        row("int from text", "", "0");
        row("int from text", "null", "0");
        row("int from text", "2.5", "null");
        // Even a whole real is not taken as an integer here, unlike in "num to int".
        row("int from text", "15.0", "null");
        row("int from text", "\"abc\"", "null");
        row("int from text", "\"1e3\"", "null");
        row("int from text", "\"0x10\"", "null");
        row("int from text", "\"\"", "null");
        row("int from text", "true", "null");
        // One above the largest signed 64-bit integer gives null; the smallest, in the next row,
        // still fits.
        row("int from text", "\"9223372036854775808\"", "null");
        row("int from text", "\"-9223372036854775808\"", "-9223372036854775808");
        row("checked int", "600", "\"ok\"");
        row("checked int", "null", "\"ok\"");
        row("checked int", "\"600\"", "error");
        row("checked int", "1.5", "error");
        row("checked text", "\"x\"", "\"ok\"");
        row("checked text", "5", "error");
    }

    void readRules()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        const Json object = value.isEmpty() ? Json::object() : json("{\"v\":" + value + "}");
        // at() throws for a name missing from the table, so a misspelt rule cannot pass unnoticed.
        const auto &apply = rules().at(rule);
        // The word without quotes is not valid JSON, so it cannot be confused with an expected
        // result.
        if (expected == "error") {
            const auto error = readError([&] { return apply(object); });
            QVERIFY(error);
            QCOMPARE(QString::fromStdString(error->keyPath()), QStringLiteral("v"));
            QVERIFY2(QString::fromUtf8(error->what()).startsWith(QStringLiteral("v: ")), error->what());
        } else {
            // Both sides are compared as written text, which keeps 4 and 4.0 apart.
            QCOMPARE(dumped(apply(object)), dumped(json(expected)));
        }
    }

    // The message names where the value sits, however deep, and the rule it broke.
    void errorNamesPathAndRule_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("message");

        // At the top there is no path, so the key path is empty and the message has no "path: " in
        // front.
        QTest::newRow("not an object") << QStringLiteral("purchase") << QByteArray("[]") << QString()
                                       << QStringLiteral("expected an object, got an array");
        QTest::newRow("course in a purchase")
            << QStringLiteral("purchase") << QByteArray(R"({"webinar":{"teacher":{"user_group":{"commission":1.5}}}})")
            << QStringLiteral("webinar.teacher.user_group.commission")
            << QStringLiteral("webinar.teacher.user_group.commission: expected an integer or null, got a real number");
        // Indexes count from 0. The empty first badge is read without complaint, and the error
        // must point at the second one.
        QTest::newRow("list element")
            << QStringLiteral("purchase")
            << QByteArray(R"({"bundle":{"badges":[{},{"badge":{"translations":[{"id":"x"}]}}]}})")
            << QStringLiteral("bundle.badges[1].badge.translations[0].id")
            << QStringLiteral("bundle.badges[1].badge.translations[0].id: expected an integer or null, got a string");
        // When the element itself has the wrong kind, the path ends at its index, with no member
        // name after it.
        QTest::newRow("list element not an object")
            << QStringLiteral("purchase") << QByteArray(R"({"webinar":{"translations":[{},7]}})")
            << QStringLiteral("webinar.translations[1]")
            << QStringLiteral("webinar.translations[1]: expected an object, got an integer");
        // The bare 5 comes first in sub_items, yet the expected error lies in the element after
        // it. So a non-object is no failure here, unlike the 7 in translations above.
        QTest::newRow("sub-item")
            << QStringLiteral("chapter") << QByteArray(R"({"items":[{"sub_items":[5,{"sub_items":[{"time":"1"}]}]}]})")
            << QStringLiteral("items[0].sub_items[1].sub_items[0].time")
            << QStringLiteral("items[0].sub_items[1].sub_items[0].time: expected an integer or null, got a string");
    }

    void errorNamesPathAndRule()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        QFETCH(QString, message);
        const Json value = json(input);
        // "chapter" selects ContentModel; any other name in the record column reads a
        // PurchaseCourseModel.
        const auto error = record == QStringLiteral("chapter")
            ? readError([&] { return ContentModel::fromJson(value); })
            : readError([&] { return PurchaseCourseModel::fromJson(value); });
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
        QCOMPARE(QString::fromUtf8(error->what()), message);
    }

    // A reply's list fails as a whole when one element breaks its rule.
    void oneBadElementFailsTheList()
    {
        // The second id is text. The valid third element must not rescue the list, and the path
        // begins with the index because the list itself has no name.
        const Json list = json(R"([{"id":1,"status":"read"},{"id":"2"},{"id":3}])");
        const auto error = readError([&] { return readList<NotificationModel>(list); });
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), QStringLiteral("[1].id"));

        // A null element is an error and is not skipped. An object in place of the list fails too,
        // and the last check shows that a correct list passes.
        QVERIFY(readError([&] { return readList<NotificationModel>(json(R"([{"id":1},null])")); }));
        QVERIFY(readError([&] { return readList<NotificationModel>(json(R"({"id":1})")); }));
        QCOMPARE(readList<NotificationModel>(json(R"([{"id":1},{"id":2}])")).size(), std::size_t(2));
    }

    void writeRules()
    {
        Json out = Json::object();
        // writeAlways keeps the key and writes null for a missing value.
        writeAlways(out, "absent", std::optional<std::int64_t>());
        writeAlways(out, "real", 4.0);
        // writeIfSet leaves the key out when there is no value, so "no record" does not appear in
        // the expected text. A list that is set but empty is still written, as [].
        writeIfSet(out, "no record", std::optional<Can>());
        writeIfSet(out, "empty list", std::optional<std::vector<Can>>(std::vector<Can>()));
        // The missing second value is written as null inside the record: a record that is written
        // at all shows all four members.
        writeIfSet(out, "record", std::optional<Can>(Can { true, std::nullopt, false, true }));
        QCOMPARE(dumped(out),
            QStringLiteral(R"({"absent":null,"real":4.0,"empty list":[],)"
                           R"("record":{"pin":true,"resolve":null,"update":false,"view":true}})"));
    }

    void parseKeepsOrderAndNumberKinds()
    {
        // "b" stands before "a" on purpose, since a parser that sorts its keys would swap them.
        // The text has no spaces, so it can be compared with the output as it is.
        const QByteArray text = R"({"b":1,"a":[1,2.0,"ك",{"z":null,"y":false}]})";
        QCOMPARE(dumped(json(text)), QString::fromUtf8(text));
    }

    void parseLimitsDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("at the limit") << nested(int(kMaxJsonDepth)) << true;
        QTest::newRow("one deeper") << nested(int(kMaxJsonDepth) + 1) << false;
        // The objects alone reach the limit and the innermost [] adds one level, so this is
        // refused only if objects and arrays share one count.
        QTest::newRow("objects one deeper") << (QByteArray("{\"a\":").repeated(int(kMaxJsonDepth)) + "[]"
            + QByteArray("}").repeated(int(kMaxJsonDepth)))
                                            << false;
        // A hostile reply: refused while reading, long before the end.
        QTest::newRow("a million levels, unclosed") << QByteArray(1'000'000, '[') << false;
    }

    void parseLimitsDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const auto error = readError([&] { return json(text); });
        // No error means accepted. For a refused text the message must also name the limit, so a
        // plain syntax error does not pass for the depth check.
        QCOMPARE(!error, accepted);
        if (error)
            QCOMPARE(QString::fromUtf8(error->what()),
                QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    }

    void parseLimitIsAParameter()
    {
        // [[1]] has two levels: a limit of 2 accepts it and 1 does not. A bare number is no level,
        // so it passes even with 0.
        QVERIFY(!readError([] { return parseJsonLimited("[[1]]", 2); }));
        QVERIFY(readError([] { return parseJsonLimited("[[1]]", 1); }));
        QVERIFY(!readError([] { return parseJsonLimited("1", 0); }));
    }

    void parseRefusesMalformedJson_data()
    {
        // The single column is enough, as all rows must fail in the same way.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unclosed") << QByteArray("{\"a\":");
        QTest::newRow("trailing text") << QByteArray("{} x");
        // The number has valid syntax but is too large for a double; it must be refused and not
        // become infinity.
        QTest::newRow("number overflow") << QByteArray("[1e400]");
        // The byte C3 opens a two-byte character, but 28 is a plain "(" and cannot complete it.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]");
        QTest::newRow("comment") << QByteArray("[1 /* x */]");
    }

    void parseRefusesMalformedJson()
    {
        QFETCH(QByteArray, text);
        const auto error = readError([&] { return json(text); });
        QVERIFY(error);
        // The prefix separates malformed text from the depth error, which has a message of its
        // own.
        QVERIFY2(QString::fromUtf8(error->what()).startsWith(QStringLiteral("not valid JSON: ")), error->what());
    }
};

// The rules need no window, so the tests run with a QCoreApplication.
QTEST_GUILESS_MAIN(TestJsonReadRules)
#include "test_json_read_rules.moc"
