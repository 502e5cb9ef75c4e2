// Deployment settings: file, environment overrides, validation messages.

#include "config/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

// Loads deployment settings from small JSON files and hand-built environments, then checks the
// values that come out or the message that refuses them. Most cases start from one valid config,
// change a single member with withMember, and put the result on disk with writeConfig for
// Settings::load to read. The load answers with either Settings or an error text, so a test checks
// which of the two it holds before taking it out. Settings::mediaLinks is tested apart, since it
// hands back links without an error text.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Also the template that withMember edits as text, so its layout matters: a line break right after
// the opening brace, one member to a line, and one space after each colon. The apiKey is exactly
// 18 characters long, the only length the load accepts.
const QByteArray kValidConfig = "{\n"
                                "    \"serviceOrigin\": \"https://api.example.test\",\n"
                                "    \"apiKey\": \"abcdefghijklmnopqr\",\n"
                                "    \"webOrigin\": \"https://www.example.test:8443\",\n"
                                "    \"supportPhone\": \"+971500000000\",\n"
                                "    \"pushProject\": {\"projectId\": \"merdiva-demo\"}\n"
                                "}";

} // namespace

// QtTest runs the private slots as tests, pairing a slot with the one of the same name ending in
// _data for its rows. The helpers sit under plain private so that they are not run as tests.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and again before each data row. A folder that
    // could not be made fails here, before writeConfig would abort the whole run.
    void init() { QVERIFY(m_folder.isValid()); }

    void readsAValidFile()
    {
        // The empty environment leaves the file as the only source of values.
        const auto result = Settings::load(writeConfig(kValidConfig), {});
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        // QVERIFY2 above leaves the function on failure, so std::get is reached only when Settings
        // is held and cannot throw.
        const auto &settings = std::get<Settings>(result);
        QCOMPARE(settings.serviceOrigin, QStringLiteral("https://api.example.test"));
        QCOMPARE(settings.webOrigin, QStringLiteral("https://www.example.test:8443"));
        QCOMPARE(settings.supportPhone, std::optional<QString>(QStringLiteral("+971500000000")));
        QCOMPARE(settings.pushProject.projectId, std::optional<QString>(QStringLiteral("merdiva-demo")));
        // The valid config names neither of these two, and leaving them out gives an empty
        // optional rather than an error.
        QCOMPARE(settings.storeUrl, std::nullopt);
        QCOMPARE(settings.oneSignalAppId, std::nullopt);
    }

    void environmentOverridesTheFile()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("MERDIVA_SERVICE_ORIGIN"), QStringLiteral("http://127.0.0.1:8080"));
        // A nested member is reached through a flat name: this one replaces pushProject.projectId,
        // which is "merdiva-demo" in the file.
        environment.insert(QStringLiteral("MERDIVA_PUSH_PROJECT_PROJECT_ID"), QStringLiteral("from-environment"));
        environment.insert(QStringLiteral("MERDIVA_API_KEY"), QString()); // empty: the file's value stays
        const auto result = Settings::load(writeConfig(kValidConfig), environment);
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        QCOMPARE(std::get<Settings>(result).serviceOrigin, QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(std::get<Settings>(result).apiKey, QStringLiteral("abcdefghijklmnopqr"));
        QCOMPARE(std::get<Settings>(result).pushProject.projectId,
            std::optional<QString>(QStringLiteral("from-environment")));
    }

    // The three variables stand for the settings that invalidSettingIsNamed shows to be required:
    // serviceOrigin, apiKey and webOrigin. With them given, a file that does not exist must not be
    // an error.
    void environmentAloneIsEnough()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("MERDIVA_SERVICE_ORIGIN"), QStringLiteral("http://127.0.0.1:8080"));
        environment.insert(QStringLiteral("MERDIVA_API_KEY"), QStringLiteral("123456789012345678"));
        environment.insert(QStringLiteral("MERDIVA_WEB_ORIGIN"), QStringLiteral("http://127.0.0.1:8081"));
        const auto result = Settings::load(m_folder.filePath(QStringLiteral("absent.json")), environment);
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
    }

    void plainHttpIsAcceptedForThisMachineOnly_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::newRow("localhost") << QStringLiteral("http://localhost:8080");
        QTest::newRow("IPv4 loopback") << QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("other IPv4 loopback") << QStringLiteral("http://127.0.0.2");
        QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:8080");
        QTest::newRow("https anywhere") << QStringLiteral("https://api.example.test");
    }

    // The origin replaces both serviceOrigin and webOrigin through the environment, so one row
    // puts both settings to the test. The refused counterparts, plain http to other hosts, are
    // rows of invalidSettingIsNamed.
    void plainHttpIsAcceptedForThisMachineOnly()
    {
        QFETCH(QString, origin);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("MERDIVA_SERVICE_ORIGIN"), origin);
        environment.insert(QStringLiteral("MERDIVA_WEB_ORIGIN"), origin);
        const auto result = Settings::load(writeConfig(kValidConfig), environment);
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        // The origin must come back exactly as it was given, with nothing added or normalised.
        QCOMPARE(std::get<Settings>(result).webOrigin, origin);
    }

    // The valid config has no pushRelayUrl, so withMember adds one. Unlike the two origins, this
    // link carries a path.
    void pushRelayMayUsePlainHttpOnThisMachine()
    {
        const auto result
            = Settings::load(writeConfig(withMember("pushRelayUrl", "\"http://127.0.0.1:8080/push\"")), {});
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        QCOMPARE(std::get<Settings>(result).pushRelayUrl,
            std::optional<QString>(QStringLiteral("http://127.0.0.1:8080/push")));
    }

    void mediaHostsAreReadFromTheFileOrTheEnvironment()
    {
        // The capitals and the surrounding spaces are deliberate: the expected list below is
        // lower-cased and trimmed, in the same order.
        const QString path = writeConfig(withMember("mediaHosts", "[\"CDN.example.test\", \" media.example.test \"]"));
        const auto fromFile = Settings::load(path, {});
        QVERIFY2(std::holds_alternative<Settings>(fromFile), qPrintable(errorOf(fromFile)));
        QCOMPARE(std::get<Settings>(fromFile).mediaHosts,
            (QStringList { QStringLiteral("cdn.example.test"), QStringLiteral("media.example.test") }));

        QProcessEnvironment environment;
        // The variable holds a comma-separated text where the file holds a JSON array. The file
        // still lists its own two hosts, so the result also shows that the variable replaces that
        // list instead of adding to it.
        environment.insert(QStringLiteral("MERDIVA_MEDIA_HOSTS"), QStringLiteral("a.example.test,b.example.test"));
        const auto fromEnvironment = Settings::load(path, environment);
        QVERIFY2(std::holds_alternative<Settings>(fromEnvironment), qPrintable(errorOf(fromEnvironment)));
        QCOMPARE(std::get<Settings>(fromEnvironment).mediaHosts,
            (QStringList { QStringLiteral("a.example.test"), QStringLiteral("b.example.test") }));

        // None listed: any host.
        const auto none = Settings::load(writeConfig(kValidConfig), {});
        QVERIFY(std::get<Settings>(none).mediaHosts.isEmpty());
    }

    void offlineLessonsAreOnUnlessTurnedOff_data()
    {
        QTest::addColumn<QByteArray>("value"); // in config.json; empty: absent
        QTest::addColumn<QString>("variable"); // MERDIVA_OFFLINE_LESSONS; empty: unset
        QTest::addColumn<bool>("expected");
        QTest::newRow("not said") << QByteArray() << QString() << true;
        QTest::newRow("off in the file") << QByteArray("false") << QString() << false;
        QTest::newRow("on in the file") << QByteArray("true") << QString() << true;
        // The two sources disagree here, so the row fails if the file is given precedence.
        QTest::newRow("the variable wins") << QByteArray("true") << QStringLiteral("false") << false;
        QTest::newRow("0 in the variable") << QByteArray() << QStringLiteral("0") << false;
    }

    // An empty column means that the source says nothing: the variable is not inserted, or the
    // valid config is written without the member. The value is spliced in as raw JSON, so false
    // arrives as a boolean and not as a text.
    void offlineLessonsAreOnUnlessTurnedOff()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, variable);
        QFETCH(bool, expected);
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(QStringLiteral("MERDIVA_OFFLINE_LESSONS"), variable);
        const auto result = Settings::load(
            writeConfig(value.isEmpty() ? kValidConfig : withMember("offlineLessons", value.constData())), environment);
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        QCOMPARE(std::get<Settings>(result).offlineLessons, expected);
    }

    void offlineDaysDefaultToThirty_data()
    {
        QTest::addColumn<QByteArray>("value"); // in config.json; empty: absent
        QTest::addColumn<QString>("variable"); // MERDIVA_OFFLINE_DAYS; empty: unset
        QTest::addColumn<int>("expected"); // 0: refused, naming the setting
        QTest::newRow("not said") << QByteArray() << QString() << 30;
        QTest::newRow("in the file") << QByteArray("7") << QString() << 7;
        QTest::newRow("the variable wins") << QByteArray("7") << QStringLiteral("3") << 3;
        QTest::newRow("zero in the file") << QByteArray("0") << QString() << 0;
        // A fraction has to be refused, not cut down to 1 day.
        QTest::newRow("a fraction in the file") << QByteArray("1.5") << QString() << 0;
        QTest::newRow("text in the variable") << QByteArray() << QStringLiteral("a week") << 0;
    }

    // Zero can serve as the mark for a refusal because the load never accepts it as a number of
    // days. The rows cover the default of 30, both sources, and bad values from each of them.
    void offlineDaysDefaultToThirty()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, variable);
        QFETCH(int, expected);
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(QStringLiteral("MERDIVA_OFFLINE_DAYS"), variable);
        const auto result = Settings::load(
            writeConfig(value.isEmpty() ? kValidConfig : withMember("offlineDays", value.constData())), environment);
        // If the load wrongly succeeded, errorOf would give an empty text and startsWith would
        // fail, so no separate check of the variant is needed. The return keeps std::get below
        // from throwing on a refused config.
        if (expected == 0) {
            QVERIFY(errorOf(result).startsWith(QStringLiteral("setting offlineDays must be a whole number")));
            return;
        }
        QVERIFY2(std::holds_alternative<Settings>(result), qPrintable(errorOf(result)));
        QCOMPARE(std::get<Settings>(result).offlineDays, expected);
    }

    // Each row breaks one thing and gives the part of the message that must name it. Values passed
    // to withMember are raw JSON, hence the inner quotes around texts.
    void invalidSettingIsNamed_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("expected");

        QTest::newRow("not JSON") << QByteArray("{\"serviceOrigin\": ") << QStringLiteral("is not valid JSON");
        QTest::newRow("offline lessons not a flag") << withMember("offlineLessons", "\"yes\"")
                                                    << QStringLiteral("setting offlineLessons must be true or false");
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("must hold a JSON object");
        // withMember can replace a member but not take it out, so null stands for a missing one,
        // and the load must report it as missing rather than as the wrong type.
        QTest::newRow("service origin missing")
            << withMember("serviceOrigin", "null") << QStringLiteral("setting serviceOrigin is missing");
        QTest::newRow("service origin trailing slash")
            << withMember("serviceOrigin", "\"https://api.example.test/\"")
            << QStringLiteral("setting serviceOrigin must be an absolute http(s) URL without a trailing slash");
        QTest::newRow("service origin relative") << withMember("serviceOrigin",
            "\"api.example.test\"") << QStringLiteral("setting serviceOrigin must be an absolute http(s) URL");
        QTest::newRow("service origin ftp") << withMember("serviceOrigin", "\"ftp://api.example.test\"")
                                            << QStringLiteral("setting serviceOrigin must be an absolute http(s) URL");
        QTest::newRow("service origin plain http elsewhere")
            << withMember("serviceOrigin", "\"http://api.example.test\"")
            << QStringLiteral("setting serviceOrigin must use https unless it names this machine");
        // An address on a private network is still another machine, so it needs https like any
        // public host.
        QTest::newRow("web origin plain http elsewhere")
            << withMember("webOrigin", "\"http://192.168.1.20:8081\"")
            << QStringLiteral("setting webOrigin must use https unless it names this machine");
        QTest::newRow("service origin not text")
            << withMember("serviceOrigin", "8080") << QStringLiteral("setting serviceOrigin must be a text");
        QTest::newRow("api key missing") << withMember("apiKey", "null") << QStringLiteral("setting apiKey is missing");
        // The key runs from a to q, 17 characters, one short of the 18 required. The next row runs
        // to s, which makes 19. The message reports the length, not the key.
        QTest::newRow("api key short") << withMember("apiKey", "\"abcdefghijklmnopq\"")
                                       << QStringLiteral("setting apiKey must be exactly 18 characters, it has 17");
        QTest::newRow("api key long") << withMember("apiKey", "\"abcdefghijklmnopqrs\"")
                                      << QStringLiteral("setting apiKey must be exactly 18 characters, it has 19");
        QTest::newRow("web origin missing")
            << withMember("webOrigin", "null") << QStringLiteral("setting webOrigin is missing");
        QTest::newRow("web origin with path slash")
            << withMember("webOrigin", "\"https://www.example.test/\"")
            << QStringLiteral("setting webOrigin must be an absolute http(s) URL without a trailing slash");
        // A mailto link is absolute and has a scheme, so this row fails if only the presence of a
        // scheme is checked.
        QTest::newRow("store link not http") << withMember("storeUrl", "\"mailto:someone@example.test\"")
                                             << QStringLiteral("setting storeUrl must be an absolute http(s) URL");
        QTest::newRow("push relay not a link")
            << withMember("pushRelayUrl", "\"relay\"") << QStringLiteral("setting pushRelayUrl must be an absolute");
        QTest::newRow("push relay plain http elsewhere")
            << withMember("pushRelayUrl", "\"http://relay.example.test/push\"")
            << QStringLiteral("setting pushRelayUrl must use https unless it names this machine");
        QTest::newRow("media hosts not a list") << withMember("mediaHosts", "\"cdn.example.test\"")
                                                << QStringLiteral("setting mediaHosts must be a list of host names");
        QTest::newRow("media host with a scheme") << withMember("mediaHosts", "[\"https://cdn.example.test\"]")
                                                  << QStringLiteral("setting mediaHosts must hold bare host names");
        QTest::newRow("media host with a path") << withMember("mediaHosts", "[\"cdn.example.test/hls\"]")
                                                << QStringLiteral("setting mediaHosts must hold bare host names");
        QTest::newRow("media host not text")
            << withMember("mediaHosts", "[5]") << QStringLiteral("setting mediaHosts must hold host names as texts");
        QTest::newRow("one signal id not a UUID") << withMember("oneSignalAppId", "\"not-a-uuid\"")
                                                  << QStringLiteral("setting oneSignalAppId must be a UUID");
        QTest::newRow("push project not an object")
            << withMember("pushProject", "\"x\"") << QStringLiteral("setting pushProject must be a JSON object");
        // The error names a nested member by its dotted path. withMember replaces the whole
        // pushProject object, so appId is its only member here.
        QTest::newRow("push project member not text") << withMember("pushProject", "{\"appId\": 5}")
                                                      << QStringLiteral("setting pushProject.appId must be a text");
    }

    void invalidSettingIsNamed()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, expected);
        const auto result = Settings::load(writeConfig(config), {});
        QVERIFY(std::holds_alternative<QString>(result));
        const QString message = std::get<QString>(result);
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(!message.contains(QLatin1Char('\n')));
        // The text searched for is the first 17 characters of the valid key. It is also the whole
        // of the short key and the start of the long one, so a single check covers all the keys
        // these rows use.
        QVERIFY2(!message.contains(QStringLiteral("abcdefghijklmnopq")), "the API key must never be echoed");
    }

    // The host reads the two links before the module loads, whatever else the
    // file holds; a malformed link is left out on its own.
    void mediaLinksAreReadOnTheirOwn_data()
    {
        // An empty config means no file at all, and an empty infoVariable leaves the variable
        // unset. The last two columns hold the expected links, where an empty optional means that
        // the link was left out.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("infoVariable");
        QTest::addColumn<std::optional<QString>>("info");
        QTest::addColumn<std::optional<QString>>("download");
        // A value streamed into a row must have exactly the type of its column, so a bare QString
        // would not do for an optional column. This wraps the text in the right type.
        const auto link = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };
        const QByteArray both = "{\"mediaInfoUrl\": \"https://help.example.test/media\", "
                                "\"mediaDownloadUrl\": \"https://dl.example.test/pack\"}";
        QTest::newRow("from the file") << both << QString() << link("https://help.example.test/media")
                                       << link("https://dl.example.test/pack");
        // Only the info link has a variable set, so the download link must still come from the
        // file: the override works link by link.
        QTest::newRow("environment wins")
            << both << QStringLiteral("https://env.example.test/info") << link("https://env.example.test/info")
            << link("https://dl.example.test/pack");
        QTest::newRow("no file, environment") << QByteArray() << QStringLiteral("https://env.example.test/info")
                                              << link("https://env.example.test/info") << std::optional<QString>();
        // Settings::load would refuse this file for its missing serviceOrigin, yet the download
        // link must still be read.
        QTest::newRow("required settings missing")
            << QByteArray("{\"mediaDownloadUrl\": \"https://dl.example.test/pack\"}") << QString()
            << std::optional<QString>() << link("https://dl.example.test/pack");
        // The file scheme is not accepted for a link. Only that link is dropped, and the good one
        // beside it is kept.
        QTest::newRow("one malformed link")
            << QByteArray("{\"mediaInfoUrl\": \"file:///etc/passwd\", "
                          "\"mediaDownloadUrl\": \"https://dl.example.test/pack\"}")
            << QString() << std::optional<QString>() << link("https://dl.example.test/pack");
        QTest::newRow("link not a text") << QByteArray("{\"mediaInfoUrl\": 5}") << QString() << std::optional<QString>()
                                         << std::optional<QString>();
        // A file that cannot be parsed gives no links, but it must not stop the variable from
        // being used.
        QTest::newRow("file not JSON") << QByteArray("{\"mediaInfoUrl\": ")
                                       << QStringLiteral("https://env.example.test/i")
                                       << link("https://env.example.test/i") << std::optional<QString>();
    }

    void mediaLinksAreReadOnTheirOwn()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, infoVariable);
        QFETCH(std::optional<QString>, info);
        QFETCH(std::optional<QString>, download);
        // No test writes absent.json, so this path leads to no file.
        const QString path = config.isEmpty() ? m_folder.filePath(QStringLiteral("absent.json")) : writeConfig(config);
        QProcessEnvironment environment;
        if (!infoVariable.isEmpty())
            environment.insert(QStringLiteral("MERDIVA_MEDIA_INFO_URL"), infoVariable);
        const MediaLinks links = Settings::mediaLinks(path, environment);
        QCOMPARE(links.info, info);
        QCOMPARE(links.download, download);
    }

private:
    // The valid config with one member replaced (or added).
    static QByteArray withMember(const char *key, const char *json)
    {
        // Edits a copy of the config as text. The key must name a top-level member, and json is
        // inserted as it stands, which lets a row put in values of the wrong type.
        QByteArray config = kValidConfig;
        const QByteArray member = QByteArray("\"") + key + "\": ";
        const qsizetype at = config.indexOf(member);
        // For a member not there yet, it goes in as the first line. With offlineDays and 7, the
        // text begins with the brace, then a line "offlineDays": 7, and then serviceOrigin. The
        // comma is right because other members follow. QByteArray::replace changes every match, so
        // the brace and line break may occur together only once in the config, which is why
        // pushProject is written on one line.
        if (at < 0)
            return config.replace("{\n", QByteArray("{\n    ") + member + json + ",\n");
        // The member ends at its line break, so its value must not run over several lines. The
        // last member has one too, before the closing brace.
        const qsizetype end = config.indexOf('\n', at);
        // Keeps the JSON valid: apiKey is followed by a comma and gets it back, as in "apiKey":
        // null, while pushProject is the last member and must not gain one.
        const bool comma = config.at(end - 1) == ',';
        return config.replace(at, end - at, member + json + (comma ? "," : ""));
    }

    // Each call overwrites the same config.json, so a path returned earlier now leads to the
    // newest content. A test that needs two files at once cannot get them from here.
    QString writeConfig(const QByteArray &content)
    {
        const QString path = m_folder.filePath(QStringLiteral("config.json"));
        QFile file(path);
        // QVERIFY cannot be used here, since on failure it returns without a value and this
        // function must return a path. qFatal ends the run instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // The bytes may still be buffered at this point. The QFile closes as the function returns,
        // which flushes them before the caller loads the path.
        file.write(content);
        return path;
    }

    // Gives an empty text when the result holds Settings, so it can be called on either outcome,
    // as the failure messages of QVERIFY2 do.
    static QString errorOf(const std::variant<Settings, QString> &result)
    {
        const auto *error = std::get_if<QString>(&result);
        return error != nullptr ? *error : QString();
    }

    // Shared by all the tests and deleted with its content when the test object goes.
    QTemporaryDir m_folder;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
