// Failures, FailureOr and the two common texts.

#include "core/errors/failure.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "di/service_registry.h"
#include "support/child_process.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// Checks that a FailureOr holds either a value or a failure, how a failure prints, and that the
// two common texts keep their first translation. Reading the value of a failure ends the process,
// so that read is a named child case, which the main macro receives and the test starts through
// runChildCase. The translation test fills the shared registry, with Localization first because
// TranslationService takes a reference to it.
const ChildCases kChildCases {
    { QStringLiteral("valueOfAFailure"),
        [] {
            const FailureOr<int> result = ServerFailure(QStringLiteral("down"));
            (void)result.value();
        } },
};

} // namespace

class TestFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForm()
    {
        QCOMPARE(Failure(AuthFailure(QStringLiteral("Unauthenticated."))).toString(),
            QStringLiteral("Failure(message: Unauthenticated.)"));
    }

    void holdsOneSideOnly()
    {
        const FailureOr<int> value = 5;
        QVERIFY(value.hasValue() && !value.isFailure());
        QCOMPARE(value.value(), 5);

        const FailureOr<int> failure = ValidationFailure(QStringLiteral("bad"));
        QVERIFY(failure.isFailure() && !failure.hasValue());
        QCOMPARE(failure.failure().kind, FailureKind::ValidationFailure);
        // The second function would give an empty string, so "bad" shows that fold called the one
        // for failures.
        QCOMPARE(failure.fold([](const Failure &f) { return f.message; }, [](int) { return QString(); }),
            QStringLiteral("bad"));

        // With no value to carry, a default-made FailureOr<void> already means success.
        const FailureOr<void> nothing;
        QVERIFY(nothing.hasValue());
    }

    void readingTheMissingSideIsAProgrammingError()
    {
        const ChildOutcome outcome = runChildCase(QStringLiteral("valueOfAFailure"));
        QVERIFY(outcome.died());
        // The text is checked as well, so a child that died for some other reason does not pass.
        QVERIFY2(outcome.standardError.contains(QStringLiteral("value() of a FailureOr that holds a failure")),
            qPrintable(outcome.standardError));
    }

    void commonTextsAreTranslatedOnceAtFirstUse()
    {
        QTemporaryDir folder;
        auto &localization = registry().put(
            std::make_unique<Localization>(folder.filePath(QStringLiteral("locale"))), { .permanent = true });
        localization.initialize();
        localization.setLocale(QStringLiteral("en"));
        registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });

        // The first call has to come while English is set, because its result is the text that
        // later calls return.
        const QString english = noInternetConnection();
        QCOMPARE(english, translate(QStringLiteral("noInternet")));
        const QString unexpected = unexpectedFailureMessage();
        QCOMPARE(unexpected, translate(QStringLiteral("unexpectedError")));

        localization.setLocale(QStringLiteral("ar"));
        // Proves that the switch to Arabic took effect; without it the two comparisons below would
        // hold even if the texts were translated anew on each call.
        QVERIFY(translate(QStringLiteral("noInternet")) != english);
        QCOMPARE(noInternetConnection(), english);
        QCOMPARE(unexpectedFailureMessage(), unexpected);
        registry().reset();
    }
};

MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestFailure, QCoreApplication, kChildCases)
#include "test_failure.moc"
