// The field validators of the sign-in and recovery forms. Without registered
// translations a message comes back as its key.

#include "core/validators/general_validations.h"

#include <QtTest>

using namespace merdiva;
namespace gv = merdiva::general_validations;

namespace {

// Runs tables of field values through the form validators, which return nothing for valid input
// and a message otherwise. optional() turns a null QVariant into an absent argument and any other
// into text, so a row can tell an absent field from an empty one. Each _data function fills the
// table for the test of the same name, which Qt Test runs once per row. The last test goes through
// the GeneralValidations object instead, whose QVariant results are null for valid input.
std::optional<QString> optional(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

class TestGeneralValidations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QVariant>("value"); // null: absent
        QTest::addColumn<QVariant>("other");
        QTest::addColumn<QVariant>("message"); // null: valid
        const QVariant absent;
        const QVariant valid;
        // text("") is a non-null variant that holds an empty string, so it differs from absent:
        // the password validator accepts an absent value but answers shortPassword to an empty
        // one.
        const auto text = [](const char *value) { return QVariant(QString::fromUtf8(value)); };

        QTest::newRow("empty: absent") << "isNotEmpty" << absent << absent << text("cantBeEmpty");
        QTest::newRow("empty: empty") << "isNotEmpty" << text("") << absent << text("cantBeEmpty");
        // The value is not trimmed first, so a single blank is enough.
        QTest::newRow("empty: a space counts") << "isNotEmpty" << text(" ") << absent << valid;

        QTest::newRow("password: absent") << "password" << absent << absent << valid;
        QTest::newRow("password: empty") << "password" << text("") << absent << text("shortPassword");
        QTest::newRow("password: five") << "password" << text("12345") << absent << text("shortPassword");
        // Together with the row above this fixes the limit: five characters are refused, six pass.
        QTest::newRow("password: six") << "password" << text("123456") << absent << valid;
        // Three emoji are six UTF-16 units but three characters.
        QTest::newRow("password: three emoji") << "password" << text("😀😀😀") << absent << text("shortPassword");

        // Here the field is refused with an empty message. text("") is not null, so the row still
        // expects a result, unlike the rows that end in valid.
        QTest::newRow("confirm: absent") << "confirm" << absent << text("x") << text("");
        QTest::newRow("confirm: empty") << "confirm" << text("") << text("") << text("");
        QTest::newRow("confirm: trailing space") << "confirm" << text("secret1 ") << text("secret1") << valid;
        // Blanks are ignored on both sides: " secret1" and "secret1  " both compare as "secret1".
        QTest::newRow("confirm: spaces on both") << "confirm" << text(" secret1") << text("secret1  ") << valid;
        QTest::newRow("confirm: differs")
            << "confirm" << text("secret2") << text("secret1") << text("passwordDoesntMatch");
        QTest::newRow("confirm: other absent") << "confirm" << text("secret1") << absent << text("passwordDoesntMatch");

        QTest::newRow("email: plain") << "email" << text("sara@example.com") << absent << valid;
        QTest::newRow("email: leading space") << "email" << text(" sara@example.com") << absent << valid;
        QTest::newRow("email: inside a sentence")
            << "email" << text("write to sara@example.com now") << absent << valid;
        // A search: "ara@example.com" inside "Sara@…" is found.
        QTest::newRow("email: capital in the local part") << "email" << text("Sara@example.com") << absent << valid;
        // A search can skip the start of the local part but not what follows the at sign, and a
        // capital stands right there.
        QTest::newRow("email: capital in the domain")
            << "email" << text("sara@Example.com") << absent << text("invalidEmail");
        QTest::newRow("email: no dot in the domain")
            << "email" << text("sara@localhost") << absent << text("invalidEmail");
        QTest::newRow("email: address literal") << "email" << text("sara@[192.168.1.20]") << absent << valid;
        // Inside quotes the local part may hold a comma.
        QTest::newRow("email: quoted local part") << "email" << text("\"sara,haddad\"@example.com") << absent << valid;
        QTest::newRow("email: absent") << "email" << absent << absent << text("invalidEmail");
    }

    void validators()
    {
        QFETCH(QString, validator);
        QFETCH(QVariant, value);
        QFETCH(QVariant, other);
        QFETCH(QVariant, message);
        std::optional<QString> result;
        // The names are those of the table's first column; one that matches none of the three
        // comparisons goes to emailValidator.
        if (validator == QLatin1String("isNotEmpty"))
            result = gv::isNotEmpty(optional(value));
        else if (validator == QLatin1String("password"))
            result = gv::passwordValidator(optional(value));
        else if (validator == QLatin1String("confirm"))
            result = gv::confirmPasswordValidator(optional(value), optional(other));
        else
            result = gv::emailValidator(optional(value));
        // Presence is compared before the text, so that an empty message, as in the confirm rows,
        // is not taken for a valid field.
        QCOMPARE(result.has_value(), !message.isNull());
        if (result)
            QCOMPARE(*result, message.toString());
    }

    // What the address pattern accepts, part by part; the value is searched,
    // so a row is only refused when no part of it is an address.
    void emailAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        const auto row = [](const char *name, const char *value, bool valid) {
            QTest::newRow(name) << QString::fromUtf8(value) << valid;
        };
        row("dotted local part with a plus", "sara.haddad+news@mail.example.co", true);
        row("apostrophe in the local part", "o'brien@example.org", true);
        // With "Sara" the search can start at "ara"; here every letter before the at sign is a
        // capital, so no start is left.
        row("capitals only in the local part", "SARA@example.com", false);
        row("nothing before the at sign", "@example.com", false);
        row("nothing after the at sign", "sara@", false);
        row("hyphen inside a label", "sara@exa-mple.com", true);
        row("hyphen starting a label", "sara@-example.com", false);
        // Stopping before the hyphen does not help either: "sara@example" has no dot in its
        // domain.
        row("hyphen ending a label", "sara@example-.com", false);
        row("one-letter last label", "sara@example.c", true);
        row("digits in a label", "sara@123.example.com", true);
        // The part after the blank is no address of its own, because a quote stands between
        // "haddad" and the at sign.
        row("unescaped space in quotes", "\"sara haddad\"@example.com", false);
        // The validator sees one backslash before the blank; the doubled one is C++ escaping.
        row("escaped space in quotes", "\"sara\\ haddad\"@example.com", true);
        row("four-part address literal", "sara@[1.2.3.4]", true);
        row("three-part address literal", "sara@[1.2.3]", false);
        // Each number may go up to 255, and the row below checks the same limit in the last place.
        row("first octet above 255", "sara@[256.1.1.1]", false);
        row("last octet above 255", "sara@[192.168.1.300]", false);
        // After three numbers, a name, a colon and some text may take the place of the fourth.
        row("tagged address literal", "sara@[1.2.3.tag:x]", true);
        // The tagged text's class runs from \x21 to \x7f with no gap, so an
        // opening bracket is allowed in it.
        row("bracket in a tagged literal", "sara@[1.2.3.tag:a[b]", true);
        // In the value this is a single backslash followed by the letter b.
        row("backslash pair in a tagged literal", "sara@[1.2.3.tag:a\\b]", true);
    }

    void emailAddresses()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        const std::optional<QString> result = gv::emailValidator(value);
        QCOMPARE(!result.has_value(), valid);
        if (result)
            QCOMPARE(*result, QStringLiteral("invalidEmail"));
    }

    void qmlSeesNullForValid()
    {
        const GeneralValidations validations;
        QVERIFY(validations.isNotEmpty(QStringLiteral("5")).isNull());
        QCOMPARE(validations.isNotEmpty(QString()).toString(), QStringLiteral("cantBeEmpty"));
        QCOMPARE(validations.confirmPasswordValidator(QString(), QStringLiteral("a")).toString(), QString());
        // toString() of a null variant is empty too, so the comparison above cannot tell a valid
        // field from one refused with an empty message; this line can.
        QVERIFY(!validations.confirmPasswordValidator(QString(), QStringLiteral("a")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestGeneralValidations)
#include "test_general_validations.moc"
