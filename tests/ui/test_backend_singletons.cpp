// What QML sees of the toasts and of the signed-in user: the same instances
// as C++, updated through their change signals.

#include "core/utils/toast_utils.h"
#include "features/session/current_user_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "support/fake_connectivity.h"
#include "support/qml_fixture.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

// The QML item holds bindings only, so each changed value it shows after a C++ call must have come
// from the same instance and through that instance's change signal. A second instance made by the
// QML engine would keep the old values.
class TestBackendSingletons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qmlReadsTheToastAndTheUser()
    {
        QmlFixture fixture;
        // The order matters: each object is built from the one registered before it.
        auto &connectivity = registry().put<ConnectivityService>(std::make_unique<FakeConnectivityService>());
        auto &shared = registry().put(std::make_unique<SharedRemoteDatasources>(connectivity));
        auto &currentUser = registry().put(std::make_unique<CurrentUserController>(shared));

        QQuickItem *probe = fixture.load(R"(
            import QtQuick
            import Merdiva
            Item {
                property bool shown: ToastUtils.visible
                property bool error: ToastUtils.kind === ToastUtils.Error
                property string message: ToastUtils.message
                property string name: CurrentUserController.desktopUser ? CurrentUserController.desktopUser.full_name : ""
            }
        )");
        // Before any change no toast shows, and the null user takes the empty branch of the name
        // binding.
        QCOMPARE(probe->property("shown").toBool(), false);
        QCOMPARE(probe->property("name").toString(), QString());

        // The comparisons follow without a wait, so the bindings must update within this call.
        ToastUtils::showSuccess(QStringLiteral("Saved"));
        QCOMPARE(probe->property("shown").toBool(), true);
        QCOMPARE(probe->property("error").toBool(), false);
        QCOMPARE(probe->property("message").toString(), QStringLiteral("Saved"));

        // The user goes from none to one, which switches the conditional binding to full_name.
        currentUser.setDesktopUser(UserModel::fromJson(Json::parse(R"({"id":5,"full_name":"Sara Ali"})")));
        QCOMPARE(probe->property("name").toString(), QStringLiteral("Sara Ali"));
    }
};

QTEST_MAIN(TestBackendSingletons)
#include "test_backend_singletons.moc"
