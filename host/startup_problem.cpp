/*
 * Reports a failed start on standard error and, if asked, in a QML dialog with an event loop of
 * its own.
 */
#include "startup_problem.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include <cstdio>

void printStartupProblem(const QString &message)
{
    std::fprintf(stderr, "merdiva_edu_app: %s\n", qUtf8Printable(message));
}

void showStartupProblem(const QString &line, const QString &heading, const QString &message, bool asDialog)
{
    printStartupProblem(line);
    if (!asDialog)
        return;
    QQmlApplicationEngine engine;
    engine.setInitialProperties({ { QStringLiteral("heading"), heading }, { QStringLiteral("message"), message } });
    engine.load(QUrl(QStringLiteral("qrc:/host/StartupProblem.qml")));
    // If the QML did not load there is no window to close, and exec() could wait forever.
    if (engine.rootObjects().isEmpty())
        return;
    QGuiApplication::exec();
}
