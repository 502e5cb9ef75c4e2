// Notification times: local "d MMM yyyy  hh:mm" on the 12-hour clock with the
// morning/afternoon marker, month names and digits of the interface language.

#include "core/utils/date_format.h"
#include "features/home/notification_list_model.h"

#include <QDateTime>
#include <QtTest>

#include <ctime>

using namespace merdiva;

namespace {

// Gives the instant in UTC, so a row's input does not depend on the local zone and the expected
// text carries the shift: 09:05 UTC is 13:05 in Dubai, shown as 01:05 PM.
qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class TestDateFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Four hours ahead of UTC all year round.
        qputenv("TZ", "Asia/Dubai");
        // Makes the C library take up the new TZ. Qt Test runs initTestCase before the other
        // slots, so all conversions below see it.
        tzset();
    }

    void timeStampToDateHour_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon") << "en" << utc(2024, 3, 7, 9, 5) << "7 Mar 2024  01:05 PM";
        // 20:30 UTC plus four hours is 00:30 on the next day, so day, month and year roll over
        // together and hour 0 is written as 12.
        QTest::newRow("midnight") << "en" << utc(2024, 12, 31, 20, 30) << "1 Jan 2025  12:30 AM";
        QTest::newRow("noon") << "en" << utc(2024, 6, 10, 8, 0) << "10 Jun 2024  12:00 PM";
        QTest::newRow("morning") << "en" << utc(2024, 6, 10, 5, 59) << "10 Jun 2024  09:59 AM";
        // Zero counts as a real instant, not as a missing one, and still gets the four-hour shift.
        QTest::newRow("epoch, local") << "en" << qint64(0) << "1 Jan 1970  04:00 AM";
        QTest::newRow("Arabic") << "ar" << utc(2024, 3, 7, 9, 5) << "٧ مارس ٢٠٢٤  ٠١:٠٥ م";
        // The marker tells eight in the morning from eight in the evening.
        QTest::newRow("eight in the morning") << "en" << utc(2024, 6, 10, 4, 0) << "10 Jun 2024  08:00 AM";
        QTest::newRow("eight in the evening") << "en" << utc(2024, 6, 10, 16, 0) << "10 Jun 2024  08:00 PM";
        QTest::newRow("Arabic, morning") << "ar" << utc(2024, 6, 10, 4, 0) << "١٠ يونيو ٢٠٢٤  ٠٨:٠٠ ص";
        QTest::newRow("Arabic, evening") << "ar" << utc(2024, 6, 10, 16, 0) << "١٠ يونيو ٢٠٢٤  ٠٨:٠٠ م";
    }

    void timeStampToDateHour()
    {
        QFETCH(QString, language);
        QFETCH(qint64, milliseconds);
        QFETCH(QString, shown);
        QCOMPARE(merdiva::timeStampToDateHour(milliseconds, language), shown);
    }

    // The player's controls and the home's lesson to continue show places alike.
    void videoClock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0.0 << "0:00";
        QTest::newRow("fraction dropped") << 5.9 << "0:05";
        QTest::newRow("minutes") << 760.0 << "12:40";
        // 3723 is 1 × 3600 + 2 × 60 + 3. Minutes get a leading zero only once an hour stands
        // before them, while seconds are padded in every row.
        QTest::newRow("an hour pads minutes") << 3723.0 << "1:02:03";
        QTest::newRow("ten hours") << 36000.0 << "10:00:00";
        QTest::newRow("negative as start") << -3.0 << "0:00";
    }

    void videoClock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        QCOMPARE(merdiva::videoClock(seconds), shown);
    }

    // The first entry has no created_at and the second has zero. Both must give the same text, the
    // epoch moved to 04:00 local time, here in Arabic.
    void missingOrZeroTimeShowsTheEpoch()
    {
        NotificationListModel model;
        model.replace({ NotificationModel::fromJson(Json::parse(R"({"id":1})")),
            NotificationModel::fromJson(Json::parse(R"({"id":2,"created_at":0})")) });
        for (int row = 0; row < 2; ++row)
            QCOMPARE(model.data(model.index(row), NotificationListModel::TimeRole).toString(),
                QStringLiteral("١ يناير ١٩٧٠  ٠٤:٠٠ ص"));
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "test_date_format.moc"
