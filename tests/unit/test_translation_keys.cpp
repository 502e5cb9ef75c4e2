// Every translation key that the code and the QML use exists in both
// translation files. Keys are found where the sources hand a literal to the
// translation lookup: translate(), the toasts, Tr.t(), and the labels, hints,
// titles and button texts of the controls that translate.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <set>

namespace {

const QString kSourceDir = QStringLiteral(MERDIVA_APP_SOURCE_DIR);

QJsonObject translationFile(const QString &locale)
{
    QFile file(kSourceDir + QStringLiteral("/assets/translations/%1.json").arg(locale));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the %s translation file", qPrintable(locale));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// key -> the first place it is used
std::map<QString, QString> usedKeys()
{
    static const QString key = QStringLiteral(R"(([a-z][A-Za-z0-9]*))");
    static const QList<QRegularExpression> cppPatterns {
        QRegularExpression(QStringLiteral(R"((?:translate|showError|showSuccess)\(QStringLiteral\("%1"\))").arg(key)),
    };
    static const QList<QRegularExpression> qmlPatterns {
        QRegularExpression(QStringLiteral(R"(Tr\.t\("%1"\))").arg(key)),
        QRegularExpression(QStringLiteral(R"(^\s*(?:hint|title):\s*"%1"\s*$)").arg(key)),
    };
    static const QRegularExpression label(QStringLiteral(R"(^\s*(?:label|text):\s*"%1"\s*$)").arg(key));
    static const QRegularExpression translates(QStringLiteral(R"(\btranslate:\s*true\b|CustomButton\s*\{)"));

    std::map<QString, QString> keys;
    QDirIterator files(kSourceDir, { QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml") },
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const bool qml = path.endsWith(QLatin1String(".qml"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString where = path.mid(kSourceDir.size() + 1) + QLatin1Char(':') + QString::number(i + 1);
            for (const auto &pattern : qml ? qmlPatterns : cppPatterns) {
                auto matches = pattern.globalMatch(lines[i]);
                while (matches.hasNext())
                    keys.emplace(matches.next().captured(1), where);
            }
            // A label or button text translates when its object says so
            // within a few lines (a CustomButton always translates its text).
            const auto match = label.match(lines[i]);
            if (!qml || !match.hasMatch())
                continue;
            for (qsizetype j = std::max<qsizetype>(0, i - 8); j < std::min(lines.size(), i + 8); ++j) {
                if (translates.match(lines[j]).hasMatch()) {
                    keys.emplace(match.captured(1), where);
                    break;
                }
            }
        }
    }
    return keys;
}

} // namespace

class TestTranslationKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyUsedKeyIsInBothFiles()
    {
        const auto keys = usedKeys();
        // Known uses, so a scan whose patterns no longer fit the sources fails.
        for (const char *known : { "errorOccuredPleaseCloseTheAppAndTryAgain", "noInternet" })
            QVERIFY2(keys.contains(QString::fromLatin1(known)), known);
        for (const QString &locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
            const QJsonObject texts = translationFile(locale);
            for (const auto &[key, where] : keys) {
                QVERIFY2(texts.value(key).isString() && !texts.value(key).toString().isEmpty(),
                    qPrintable(QStringLiteral("%1 (used at %2) is missing from %3.json").arg(key, where, locale)));
            }
        }
    }

    void bothFilesHoldTheSameKeys()
    {
        const QStringList arabic = translationFile(QStringLiteral("ar")).keys();
        const QStringList english = translationFile(QStringLiteral("en")).keys();
        QCOMPARE(arabic, english);
    }
};

QTEST_GUILESS_MAIN(TestTranslationKeys)
#include "test_translation_keys.moc"
