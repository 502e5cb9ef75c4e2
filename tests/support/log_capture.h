/*
 * Swaps Qt's process-wide message handler and category filter for its own while a capture lives,
 * and puts the former pair back when it ends. Both hooks are plain functions without an object, so
 * the messages and the former filter sit in function-local statics. That state exists once per
 * process, so captures must follow one another and not overlap.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace merdiva::test {

// Collects every log message while alive (and lets nothing through to the
// console), so a test can read what the logs would have shown. The module's
// categories are on meanwhile, whatever QT_LOGGING_RULES says.
class LogCapture
{
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::collect))
    {
        lines().clear();
        previousFilter() = QLoggingCategory::installFilter(&LogCapture::enableModuleCategories);
    }
    ~LogCapture()
    {
        QLoggingCategory::installFilter(previousFilter());
        qInstallMessageHandler(m_previous);
    }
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
    static QLoggingCategory::CategoryFilter &previousFilter()
    {
        static QLoggingCategory::CategoryFilter filter = nullptr;
        return filter;
    }
    static void enableModuleCategories(QLoggingCategory *category)
    {
        // installFilter runs this over the existing categories before its return value is stored,
        // so in the first capture the pointer is still null here.
        if (previousFilter() != nullptr)
            previousFilter()(category);
        // The eight characters include the dot, so "merdiva.x" matches and "merdivax" does not.
        if (std::strncmp(category->categoryName(), "merdiva.", 8) == 0) {
            category->setEnabled(QtInfoMsg, true);
            category->setEnabled(QtWarningMsg, true);
            category->setEnabled(QtCriticalMsg, true);
        }
    }
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        lines().append(
            QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(": ") + message);
    }

    QtMessageHandler m_previous;
};

} // namespace merdiva::test
