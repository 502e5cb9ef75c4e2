#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace merdiva::test {

// Collects every log message while alive (and still lets nothing through to
// the console), so a test can read what the logs would have shown.
class LogCapture
{
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::collect))
    {
        lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] QString text() const { return lines().join(QLatin1Char('\n')); }
    [[nodiscard]] const QStringList &messages() const { return lines(); }
    void clear() { lines().clear(); }

private:
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        lines().append(
            QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(": ") + message);
    }

    QtMessageHandler m_previous;
};

} // namespace merdiva::test
