// Themes: the text role a label takes, and the stored theme preference.

#include "config/app_themes.h"
#include "core/services/hive_services.h"
#include "core/widgets/theme.h"
#include "features/session/theme_controller.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

// Checks how a theme resolves a label's text style and how the theme controller turns a stored
// flag into a theme mode. Both checks are table driven: Qt Test runs each function once per row
// that its _data twin adds, and QFETCH reads the row by column name. The style rows build a fresh
// Theme and compare the resolved map. The preference rows write a real box file in a temporary
// folder and then open the services on that folder, so the value travels through disk.
class TestThemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelStyle_data()
    {
        QTest::addColumn<bool>("hasFontSize");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QColor>("color");

        const QColor grey = QColor::fromRgba(0xFF868686);
        // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor would drop: 0xDD is
        // 221, and 221 / 255 is about 87 % black.
        const QColor black87 = QColor::fromRgba(0xDD000000);
        QTest::newRow("explicit size beats the named role")
            << true << QStringLiteral("titleLarge") << false << 16.0 << 700 << grey;
        // An explicit size is decided before the width. This row is wide and still gives 16 / 700
        // / grey, not the 13 / 400 that a wide label without a role gets below.
        QTest::newRow("explicit size, wide layout") << true << QString() << true << 16.0 << 700 << grey;
        QTest::newRow("named role") << false << QStringLiteral("headlineMedium") << false << 22.0 << 700 << black87;
        QTest::newRow("label small") << false << QStringLiteral("labelSmall") << true << 6.0 << 400 << grey;
        QTest::newRow("no role, narrow: display medium") << false << QString() << false << 16.0 << 700 << grey;
        QTest::newRow("no role, wide: body large") << false << QString() << true << 13.0 << 400 << black87;
        // An unknown name counts as no role, so the width decides: wide gives the same 13 / 400 as
        // the row above.
        QTest::newRow("value outside the table")
            << false << QStringLiteral("noSuchStyle") << true << 13.0 << 400 << black87;
    }

    void labelStyle()
    {
        QFETCH(bool, hasFontSize);
        QFETCH(QString, style);
        QFETCH(bool, wide);
        QFETCH(qreal, size);
        QFETCH(int, weight);
        QFETCH(QColor, color);
        const Theme theme(AppThemes::lightTheme());
        const QVariantMap resolved = theme.textStyle(hasFontSize, style, wide);
        QCOMPARE(resolved.value(QStringLiteral("size")).toReal(), size);
        QCOMPARE(resolved.value(QStringLiteral("weight")).toInt(), weight);
        QCOMPARE(resolved.value(QStringLiteral("color")).value<QColor>(), color);
        QCOMPARE(resolved.value(QStringLiteral("family")).toString(), QStringLiteral("Cairo"));
    }

    void emptyRoleLeavesThePlatformDefaults()
    {
        const QVariantMap resolved
            = Theme(AppThemes::darkTheme()).textStyle(false, QStringLiteral("titleLarge"), false);
        // The keys must be absent, not zero: toReal() on a missing entry also gives 0, so only
        // contains() can tell the two apart.
        QVERIFY(!resolved.contains(QStringLiteral("size")));
        QVERIFY(!resolved.contains(QStringLiteral("color")));
        QCOMPARE(resolved.value(QStringLiteral("family")).toString(), QString());
    }

    void themeControllerReadsTheStoredPreference_data()
    {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<ThemeController::ThemeMode>("expected");
        QTest::newRow("absent") << std::optional<bool>() << ThemeController::ThemeMode::light;
        QTest::newRow("dark") << std::optional<bool>(true) << ThemeController::ThemeMode::dark;
        QTest::newRow("light") << std::optional<bool>(false) << ThemeController::ThemeMode::light;
    }

    void themeControllerReadsTheStoredPreference()
    {
        QFETCH(std::optional<bool>, stored);
        QFETCH(ThemeController::ThemeMode, expected);
        QTemporaryDir folder;
        // Tests whether a value is present, not what it is, so the "light" row still writes its
        // false. The box is a temporary that is gone at the end of the statement, before
        // HiveServices opens the same file.
        if (stored)
            KeyValueBox(folder.filePath(QString::fromLatin1(HiveServices::kBoxFileName)))
                .write(QString::fromLatin1(HiveServices::kDarkModeKey), *stored);
        HiveServices store(folder.path(), createTokenProtection(folder.filePath(QStringLiteral("k")).toStdString()));
        ThemeController controller(store);
        controller.onInit();
        QCOMPARE(controller.themeMode(), expected);
    }
};

QTEST_GUILESS_MAIN(TestThemes)
#include "test_themes.moc"
