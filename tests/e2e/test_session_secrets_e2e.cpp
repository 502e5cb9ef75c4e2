// One whole session against the demo platform with the development logs on:
// password recovery with a one-time code (a wrong one first), a refused and
// an accepted sign-in, the home's purchases and notifications, one read, a
// course's content, a lesson handed to the player, a PDF downloaded and
// opened, and sign-out. Then no credential of it may be found in any log
// line, in any file the program wrote under its folders (raw bytes), or in
// the command line of any program it started.

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/launch_url_service.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "demo_platform.h"
#include "di/service_registry.h"
#include "features/auth/d_auth_controller.h"
#include "features/auth/d_reset_password_controller.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/course_content/pdf_download.h"
#include "features/home/d_home_controller.h"
#include "features/session/current_user_controller.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/lesson_host.h"
#include "support/log_capture.h"
#include "support/own_home.h"
#include "support/qml_fixture.h"
#include "support/quiet_demo.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

namespace {

const QString kMobile = QStringLiteral("501234567");
const QString kOldPassword = QStringLiteral("demo1234");
const QString kNewPassword = QStringLiteral("Qv7-fresh-Pass");

// The programs a desktop opens links with; each stand-in records its command
// line and does nothing else.
const QStringList kOpeners { QStringLiteral("xdg-open"), QStringLiteral("gio"), QStringLiteral("kde-open"),
    QStringLiteral("kde-open5"), QStringLiteral("gnome-open") };

// One credential and the forms it could be written in.
struct Secret
{
    QString name;
    QString value;
    // A one-time code is five digits: it is found only where no digit
    // touches it and no colon comes before it (a port of 127.0.0.1).
    bool digits = false;

    [[nodiscard]] bool foundIn(const QString &text) const
    {
        if (!digits)
            return text.contains(value);
        return text.contains(
            QRegularExpression(QStringLiteral("(?<![0-9:])") + QRegularExpression::escape(value) + "(?![0-9])"));
    }

    [[nodiscard]] bool foundIn(const QByteArray &bytes) const
    {
        const QByteArray utf8 = value.toUtf8();
        // As written (UTF-8 or Latin-1), as UTF-16, percent-encoded, and in
        // base64 at any of its three alignments (the characters that the
        // neighbouring bytes share are left out).
        const QByteArray utf16(reinterpret_cast<const char *>(value.utf16()), value.size() * 2);
        if (bytes.contains(utf16) || foundIn(QString::fromLatin1(bytes)))
            return true;
        if (digits)
            return false;
        if (bytes.contains(utf8) || bytes.contains(QUrl::toPercentEncoding(value)))
            return true;
        for (int shift = 0; shift < 3; ++shift) {
            const QByteArray encoded = (QByteArray(shift, '\0') + utf8).toBase64();
            const int skip = shift == 0 ? 0 : shift + 1;
            if (bytes.contains(encoded.mid(skip, encoded.size() - skip - 4)))
                return true;
        }
        return false;
    }
};

} // namespace

class TestSessionSecretsE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        moveHomeInto(m_home);
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
        // The generic desktop, whose links go to xdg-open, and stand-ins for
        // every opener on the path.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        qunsetenv("KDE_FULL_SESSION");
        qunsetenv("GNOME_DESKTOP_SESSION_ID");
        QVERIFY(QDir().mkpath(m_bin.path()));
        for (const QString &opener : kOpeners) {
            QFile script(m_bin.filePath(opener));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '" + launches().toUtf8() + "'\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        qputenv("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void noCredentialIsLoggedWrittenOrPassedOn()
    {
        // The logs are what a development build prints.
        QVERIFY2(logsEnabled(), "this build prints no logs; the development build is the one to check");
        const LogCapture logs;

        demo::DemoPlatform platform(quietDemoOptions());
        platform.start();
        auto backend = std::make_unique<BackendFixture>(QString::fromStdString(platform.serviceOrigin()));
        registry().find<Settings>().webOrigin = QString::fromStdString(platform.webOrigin());
        Navigator &navigator
            = registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        ToastUtils::instance().dismiss();
        const auto requested = [&platform](const std::string &method, const std::string &path) {
            for (const demo::ReceivedRequest &request : platform.received())
                if (request.method == method && request.path == path)
                    return true;
            return false;
        };

        // Recovery: a wrong code first, then the right one, a new password.
        DAuthController &auth = registry().find<DAuthController>();
        DResetPasswordController &recovery = registry().find<DResetPasswordController>();
        navigator.pushScreen(QStringLiteral("DForgotPasswordWidget"), RouteKind::BottomSheet);
        runTask(recovery.sendOtp(kMobile));
        QVERIFY(recovery.showOtpView());
        const auto sent = platform.oneTimeCodeFor("971", kMobile.toStdString());
        QVERIFY(sent.has_value());
        const QString code = QString::fromStdString(*sent);
        QString wrongCode = code;
        wrongCode[0] = QChar(u'0' + (code[0].digitValue() + 5) % 10);
        runTask(recovery.verifyOtp(wrongCode));
        QVERIFY(!recovery.isOtpVerified());
        // Its error toast has gone by the time the right code is typed.
        QVERIFY(ToastUtils::instance().dismiss());
        runTask(recovery.verifyOtp(code));
        QVERIFY(recovery.isOtpVerified());
        runTask(recovery.resetPassword(kNewPassword));
        QCOMPARE(navigator.depth(), 1);

        // The old password is refused; the new one opens the home.
        runTask(auth.login(kMobile, kOldPassword));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
        runTask(auth.login(kMobile, kNewPassword));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        const std::optional<QString> token = backend->hive().getToken();
        QVERIFY(token.has_value() && token->size() >= 20);

        // The home: purchases and notifications; an unread one is read.
        auto &home = registry().find<DHomeController>();
        QTRY_VERIFY(!home.purchasedCourses()->purchases().empty());
        QTRY_VERIFY(!home.notifications()->notifications().empty());
        std::optional<std::int64_t> unread;
        for (const NotificationModel &notification : home.notifications()->notifications())
            if (notification.status != "read" && notification.id)
                unread = notification.id;
        QVERIFY(unread.has_value());
        runTask(home.readNotification(int(*unread)));
        QVERIFY(requested("POST", "/api/development/panel/notifications/" + std::to_string(*unread) + "/seen"));

        // A purchased course's content, its first video handed to the player.
        const auto &purchases = home.purchasedCourses()->purchases();
        const auto purchase = std::find_if(purchases.begin(), purchases.end(),
            [](const PurchaseCourseModel &candidate) { return candidate.webinar_id.has_value(); });
        QVERIFY(purchase != purchases.end());
        navigator.push(QStringLiteral("/dektop-course-videos"), QVariant::fromValue(*purchase));
        auto &course = registry().find<DPurchasedCourseVideosController>();
        course.openCourse(navigator.currentArgument());
        QTRY_VERIFY(!course.currentVideoUrl().isEmpty());
        const QString videoUrl = course.currentVideoUrl();
        // The lesson player as the content screen shows it (its engine loads
        // once the view gives it somewhere to draw).
        auto view = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        QQuickItem *lessonHost = view->load(kLessonHostQml);
        view->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view->window.get()));
        QMetaObject::invokeMethod(lessonHost, "show", Q_ARG(QVariant, videoUrl));
        const std::string videoPath = QUrl(videoUrl).path().toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(requested("GET", videoPath), 30'000);
        QMetaObject::invokeMethod(lessonHost, "show", Q_ARG(QVariant, QString()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A PDF lesson saved and opened with the system's viewer.
        QString saved;
        {
            PdfDownloader downloader;
            QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
            downloader.start(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("English tenses chart"));
            QTRY_COMPARE(downloaded.size(), 1);
            saved = downloaded[0][0].toString();
            downloader.finish();
        }
        const bool opened = PdfDownloader::openFile(saved);

        // Sign-out.
        registry().find<CurrentUserController>().logUserOut();
        QTRY_VERIFY(requested("POST", "/api/development/logout"));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
        const QString storeFolder = backend->storeFolder();
        const QStringList programFiles = filesUnder({ m_home.path(), storeFolder });
        const QByteArray lesson = contentOf(saved);
        view.reset();
        backend.reset();
        platform.stop();

        const QList<Secret> secrets {
            { QStringLiteral("session token"), *token },
            { QStringLiteral("API key"), BackendFixture::kApiKey },
            { QStringLiteral("old password"), kOldPassword },
            { QStringLiteral("new password"), kNewPassword },
            { QStringLiteral("one-time code"), code, true },
            { QStringLiteral("wrong one-time code"), wrongCode, true },
        };

        // The logs said what happened (so they were on), with the credentials masked.
        const QString logged = logs.text();
        for (const char *line : { "send-otp", "validate-user", "reset-password", "/login", "logout", "seen" })
            QVERIFY2(logged.contains(QLatin1String(line)), line);
        QVERIFY(logged.contains(QLatin1String("***")));
        for (const Secret &secret : secrets) {
            for (const QString &line : logs.messages())
                QVERIFY2(!secret.foundIn(line), qPrintable(secret.name + QStringLiteral(" logged: ") + line));
        }

        // Every file the program left, byte for byte; the lesson itself is the
        // platform's bytes, in which only the other credentials are looked for.
        QVERIFY(programFiles.contains(QDir(storeFolder).filePath(QString::fromLatin1(HiveServices::kBoxFileName))));
        QVERIFY(programFiles.contains(QDir::fromNativeSeparators(saved)));
        for (const QString &path : programFiles) {
            const QByteArray bytes = contentOf(path);
            for (const Secret &secret : secrets) {
                if (secret.digits && bytes == lesson)
                    continue;
                QVERIFY2(!secret.foundIn(bytes), qPrintable(secret.name + QStringLiteral(" written in ") + path));
            }
        }

        // Programs started: the desktop's opener for the PDF, where the
        // platform has one. The offscreen platform opens nothing and starts no
        // program at all.
        const QStringList started = QString::fromUtf8(contentOf(launches())).split('\n', Qt::SkipEmptyParts);
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QVERIFY(!opened);
            QCOMPARE(started, QStringList());
        } else {
            QVERIFY(opened);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches()), 10'000);
            const QStringList lines = QString::fromUtf8(contentOf(launches())).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(
                lines[0].contains(QUrl::fromLocalFile(QDir::fromNativeSeparators(saved)).toString(QUrl::FullyEncoded))
                    || lines[0].contains(QDir::fromNativeSeparators(saved)),
                qPrintable(lines[0]));
            for (const Secret &secret : secrets)
                QVERIFY2(
                    !secret.foundIn(lines[0]), qPrintable(secret.name + QStringLiteral(" passed on: ") + lines[0]));
        }
    }

private:
    [[nodiscard]] QString launches() const { return m_bin.filePath(QStringLiteral("launches.txt")); }

    // Every file under `folders`, hidden ones too, except the stand-ins.
    [[nodiscard]] QStringList filesUnder(const QStringList &folders) const
    {
        QStringList files;
        for (const QString &folder : folders) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.startsWith(m_bin.path()))
                    files.append(path);
            }
        }
        return files;
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    QTemporaryDir m_bin;
};

QTEST_MAIN(TestSessionSecretsE2e)
#include "test_session_secrets_e2e.moc"
