// The version gate's comparison and its check against published versions.

#include "di/service_registry.h"
#include "features/session/shared_remote_datasources.h"
#include "features/start/app_version_controller.h"
#include "platform/connectivity_service.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;
using Reply = FakePlatform::Reply;

// Drives the version gate at two levels. The comparison rows call the static version test directly
// with pairs of texts, while the check rows script one server reply, run the controller's whole
// request against it and read the resulting state. Each test takes its rows from the function of
// the same name ending in _data, and Qt Test runs it once per row. The fake platform has to come
// first, because the backend is built from its origin, and the reply is scripted before the
// controller asks for it.
class TestAppVersionController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("lower");
        QTest::newRow("older minor") << "1.1.0"
                                     << "1.2.0" << true;
        QTest::newRow("equal") << "1.1.0"
                               << "1.1.0" << false;
        // The pieces both versions have are equal, so length decides: a missing piece is not read
        // as 0, and 1.1 ranks below 1.1.0.
        QTest::newRow("shorter is older") << "1.1"
                                          << "1.1.0" << true;
        QTest::newRow("longer is not older") << "1.1.0"
                                             << "1.1" << false;
        // The second pieces decide as numbers, 10 against 9. Compared as text, "10" would sort
        // before "9" and force an update on a newer app.
        QTest::newRow("numbers, not texts") << "1.10.0"
                                            << "1.9.9" << false;
        // The minimum reads as 1.0.0, and 1 against 0 in the second piece makes the current
        // version the higher one.
        QTest::newRow("a piece that is no number counts as 0") << "1.1.0"
                                                               << "1.x.0" << false;
        QTest::newRow("empty minimum") << "1.1.0"
                                       << "" << false;
        QTest::newRow("blank minimum") << "1.1.0"
                                       << "   " << false;
        // The first differing piece settles it, 1 against 2, before the lengths are looked at.
        QTest::newRow("newer major") << "1.1.0"
                                     << "2" << true;
        // The minimum reads as 1.1.1, so the last pieces compare 0 with 1. Pieces that counted as
        // 0 because of their blanks would turn the answer to false.
        QTest::newRow("blanks around pieces") << "1.1.0"
                                              << " 1 . 1 . 1 " << true;
        // The piece has to be read as 16 for 15 to be lower; read as 0 or as 10 it would give
        // false.
        QTest::newRow("hexadecimal piece") << "1.15.0"
                                           << "1.0x10.0" << true;
        QTest::newRow("signed piece") << "1.1.0"
                                      << "1.+2.0" << true;
        QTest::newRow("negative piece") << "1.0.0"
                                        << "1.-1.0" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, current);
        QFETCH(QString, minimum);
        QFETCH(bool, lower);
        QCOMPARE(AppVersionController::_isVersionLower(current, minimum), lower);
    }

    void checkFollowsThePublishedAndroidMinimum_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forceUpdate");
        // The ios entry of this row and the next would give the opposite answer, so a check that
        // reads the wrong platform's entry fails both.
        QTest::newRow("newer minimum") << QByteArray(R"({"data":{"ios":"0.1","android":"1.2.0"}})") << 200 << true;
        QTest::newRow("same version") << QByteArray(R"({"data":{"ios":"9.9","android":"1.1.0"}})") << 200 << false;
        QTest::newRow("no android entry") << QByteArray(R"({"data":{"ios":"9.9"}})") << 200 << false;
        // A failed request and an unreadable body both end without a forced update, so a broken
        // server does not lock users out of the app.
        QTest::newRow("server failure") << QByteArray(R"({"message":"down"})") << 500 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << false;
    }

    void checkFollowsThePublishedAndroidMinimum()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, forceUpdate);
        FakePlatform platform;
        platform.scriptApi("GET", "min-app-version", Reply { .status = status, .body = reply.toStdString() });
        BackendFixture backend(QString::fromStdString(platform.origin()));
        // The running version is fixed at 1.1.0, which is what the minimums in the rows are
        // measured against.
        AppVersionController controller(
            std::make_unique<SharedRemoteDatasources>(registry().find<ConnectivityService>()), QStringLiteral("1.1.0"),
            QStringLiteral("https://store.example.test/merdiva"));
        runTask(controller.checkForceUpdate());
        QCOMPARE(controller.isForceUpdate(), forceUpdate);
        // The store address is given to every controller, yet it is handed out only when an update
        // is forced.
        QCOMPARE(controller.storeUrl().has_value(), forceUpdate);
    }
};

QTEST_GUILESS_MAIN(TestAppVersionController)
#include "test_app_version_controller.moc"
