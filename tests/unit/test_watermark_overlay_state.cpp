// The watermark: its text from the signed-in user and today's date, its
// random places within the range, and its moves on simulated time.

#include "di/service_registry.h"
#include "features/player/watermark_overlay_state.h"
#include "features/session/current_user_controller.h"
#include "support/backend_fixture.h"
#include "support/fake_timers.h"

#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

// Drives WatermarkOverlayState with a fake timer factory and a fixed date, so neither the real
// clock nor real waiting affects the results. A backend fixture is built before and dropped after
// every test function and every data row, and the states under test take their user controller
// from the registry while it lives. The text test feeds in a user and a date and compares whole
// strings; the other two sample random places and count moves as fake time advances.
Q_DECLARE_METATYPE(std::optional<merdiva::UserModel>)

namespace {

UserModel user(std::optional<std::string> name, std::optional<std::string> mobile)
{
    UserModel model;
    model.id = 7;
    model.full_name = std::move(name);
    model.mobile = std::move(mobile);
    return model;
}

// Both bounds are inclusive, and each axis is checked on its own, so the allowed area is a square
// around zero.
bool withinRange(QPointF alignment)
{
    return std::abs(alignment.x()) <= WatermarkOverlayState::kRange
        && std::abs(alignment.y()) <= WatermarkOverlayState::kRange;
}

} // namespace

class TestWatermarkOverlayState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_backend = std::make_unique<BackendFixture>(QStringLiteral("http://127.0.0.1:1")); }
    void cleanup() { m_backend.reset(); }

    void textHasTheLinesThatAreSet_data()
    {
        QTest::addColumn<std::optional<UserModel>>("student");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        const QDate march5(2025, 3, 5);
        QTest::newRow("name and mobile") << std::optional(user("Sara Ali", "971501234567")) << march5
                                         << "Sara Ali\n971501234567\n05/03/2025";
        QTest::newRow("no mobile") << std::optional(user("Sara Ali", std::nullopt)) << march5 << "Sara Ali\n05/03/2025";
        // An empty mobile must act like an absent one: no blank line may appear between the name
        // and the date.
        QTest::newRow("empty mobile") << std::optional(user("Sara Ali", "")) << march5 << "Sara Ali\n05/03/2025";
        QTest::newRow("no name") << std::optional(user(std::nullopt, "0501")) << march5 << "0501\n05/03/2025";
        QTest::newRow("no user") << std::optional<UserModel>() << march5 << "05/03/2025";
        QTest::newRow("two-digit day and month") << std::optional<UserModel>() << QDate(2024, 12, 31) << "31/12/2024";
    }

    void textHasTheLinesThatAreSet()
    {
        QFETCH(std::optional<UserModel>, student);
        QFETCH(QDate, today);
        QFETCH(QString, text);
        // The user is set before the state is built. Rows without a student skip this and rely on
        // no user being left from an earlier row.
        if (student)
            registry().find<CurrentUserController>().setDesktopUser(*student);
        FakeTimers timers;
        WatermarkOverlayState state(
            registry().find<CurrentUserController>(), { timers.factory(), [today] { return today; } });
        QCOMPARE(state.watermarkText(), text);
    }

    void randomPlacesStayWithinTheRange()
    {
        FakeTimers timers;
        WatermarkOverlayState state(registry().find<CurrentUserController>(), { timers.factory(), {} });
        QSet<QPair<double, double>> seen;
        for (int i = 0; i < 2000; ++i) {
            const QPointF alignment = state._randomAlignment();
            QVERIFY2(
                withinRange(alignment), qPrintable(QStringLiteral("%1, %2").arg(alignment.x()).arg(alignment.y())));
            seen.insert({ alignment.x(), alignment.y() });
        }
        // Random, not one place; and both signs on both axes.
        QVERIFY(seen.size() > 1900);
        // Opposite corners are required: an axis stuck on one sign, or one number used for both x
        // and y, would fail here.
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const auto &p) { return p.first < -0.8 && p.second > 0.8; }));
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const auto &p) { return p.first > 0.8 && p.second < -0.8; }));
    }

    void movesSixTimesAMinuteAndNeverAfterDisposal()
    {
        FakeTimers timers;
        // Held by pointer so the test can destroy the state midway while the timers and the spy
        // live on.
        auto state = std::make_unique<WatermarkOverlayState>(
            registry().find<CurrentUserController>(), WatermarkClock { timers.factory(), {} });
        QCOMPARE(timers.periods, std::vector<std::chrono::milliseconds>({ 10s }));
        QVERIFY(withinRange(state->alignment()));
        QSignalSpy moves(state.get(), &WatermarkOverlayState::alignmentChanged);
        // Starts with the initial place, so the loop below also compares the first move with where
        // the text began.
        std::vector<QPointF> places { state->alignment() };
        connect(
            state.get(), &WatermarkOverlayState::alignmentChanged, this, [&] { places.push_back(state->alignment()); });

        // One millisecond short of the 10 s period, so nothing may have moved yet.
        timers.advance(9999ms);
        QCOMPARE(moves.size(), 0);
        // Brings the total to exactly 60 s; ticks at 10, 20, 30, 40, 50 and 60 s give six moves.
        timers.advance(60s - 9999ms);
        QCOMPARE(moves.size(), 6);
        for (std::size_t i = 1; i < places.size(); ++i) {
            QVERIFY(withinRange(places[i]));
            QVERIFY(places[i] != places[i - 1]);
        }

        // Destroying the state must release its timer. The spy keeps its count after the sender is
        // gone, so another minute must leave it at six.
        state.reset();
        QCOMPARE(timers.live(), std::size_t(0));
        timers.advance(60s);
        QCOMPARE(moves.size(), 6);
    }

private:
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_MAIN(TestWatermarkOverlayState)
#include "test_watermark_overlay_state.moc"
