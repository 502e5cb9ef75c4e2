// The video engine's options: one that only turns off a feature this build of
// the library lacks is no reason to stop; every other refusal is, the
// security settings' above all.

#include "platform/mpv_player.h"

#include <QtTest>

#include <mpv/client.h>

using merdiva::OptionRefusal;

// Table cells and QFETCH go through Qt's metatype system, which this makes the enum known to. The
// macro has to stand at global scope, ahead of the first addColumn that names the type.
Q_DECLARE_METATYPE(OptionRefusal)

class TestMpvOptionRefusal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an option, its value and the engine's answer. FeatureAbsent needs all three
    // to fit: one of four feature switches, the value "no", and the answer that the option is
    // unknown. The rows after the first four change one of these at a time and expect another
    // result.
    void refusalsStopTheEngineUnlessNothingIsToTurnOff_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("error");
        QTest::addColumn<OptionRefusal>("refusal");
        // Held as an int because the "error" column is one: a row's values must have exactly the
        // column's type, so the bare enumerator would not do.
        const int unknown = MPV_ERROR_OPTION_NOT_FOUND;
        // A build without Lua has none of these options.
        QTest::newRow("ytdl off, unknown")
            << QByteArray("ytdl") << QByteArray("no") << unknown << OptionRefusal::FeatureAbsent;
        QTest::newRow("osc off, unknown")
            << QByteArray("osc") << QByteArray("no") << unknown << OptionRefusal::FeatureAbsent;
        QTest::newRow("statistics off, unknown")
            << QByteArray("load-stats-overlay") << QByteArray("no") << unknown << OptionRefusal::FeatureAbsent;
        QTest::newRow("console off, unknown")
            << QByteArray("load-osd-console") << QByteArray("no") << unknown << OptionRefusal::FeatureAbsent;
        // Zero is mpv's success code, so nothing was refused and the result is None.
        QTest::newRow("ytdl off, set") << QByteArray("ytdl") << QByteArray("no") << 0 << OptionRefusal::None;
        // Asked for, a missing feature is missing; a bad value is a fault.
        QTest::newRow("ytdl on, unknown") << QByteArray("ytdl") << QByteArray("yes") << unknown << OptionRefusal::Fatal;
        // The option exists here and its value was rejected; only the error differs from the first
        // row.
        QTest::newRow("ytdl off, bad format")
            << QByteArray("ytdl") << QByteArray("no") << int(MPV_ERROR_OPTION_FORMAT) << OptionRefusal::Fatal;
        QTest::newRow("osc off, engine not ready")
            << QByteArray("osc") << QByteArray("no") << int(MPV_ERROR_UNINITIALIZED) << OptionRefusal::Fatal;
        // What keeps the engine to lesson streams stays fatal when unknown.
        QTest::newRow("demuxer") << QByteArray("demuxer") << QByteArray("lavf") << unknown << OptionRefusal::Fatal;
        // Also "no" and unknown, like ytdl above, yet fatal: the name decides, not the value
        // alone.
        QTest::newRow("load-unsafe-playlists off")
            << QByteArray("load-unsafe-playlists") << QByteArray("no") << unknown << OptionRefusal::Fatal;
        QTest::newRow("stream protocol whitelist")
            << QByteArray("stream-lavf-o")
            << QByteArray("icy=0,protocol_whitelist=[http,https,tls,tcp,crypto,httpproxy]") << unknown
            << OptionRefusal::Fatal;
        QTest::newRow("demuxer protocol whitelist")
            << QByteArray("demuxer-lavf-o") << QByteArray("protocol_whitelist=[http,https,tls,tcp,crypto,httpproxy]")
            << unknown << OptionRefusal::Fatal;
        QTest::newRow("tls-verify") << QByteArray("tls-verify") << QByteArray("yes") << unknown << OptionRefusal::Fatal;
        QTest::newRow("load-scripts off")
            << QByteArray("load-scripts") << QByteArray("no") << unknown << OptionRefusal::Fatal;
        // Not a security setting, but still fatal: an option outside the four switches gets no
        // leniency.
        QTest::newRow("decoder threads") << QByteArray("vd-lavc-threads") << QByteArray("4") << unknown
                                         << OptionRefusal::Fatal;
        QTest::newRow("vo") << QByteArray("vo") << QByteArray("libmpv") << unknown << OptionRefusal::Fatal;
        QTest::newRow("tls-verify, set") << QByteArray("tls-verify") << QByteArray("yes") << 0 << OptionRefusal::None;
    }

    void refusalsStopTheEngineUnlessNothingIsToTurnOff()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(int, error);
        QFETCH(OptionRefusal, refusal);
        // The decision depends on these three values alone, so no player is created and a refusal
        // can be tried whatever the installed library supports.
        QCOMPARE(merdiva::optionRefusal(name.toStdString(), value.toStdString(), error), refusal);
    }
};

QTEST_GUILESS_MAIN(TestMpvOptionRefusal)
#include "test_mpv_option_refusal.moc"
