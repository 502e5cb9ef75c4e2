/*
 * Puts a fatal startup problem on standard error, then either asks the event loop to exit with its
 * code or shows a QML window whose closing does so.
 */
#include "startup_problem.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>

#include <cstdio>

void printStartupProblem(const QString &message)
{
    std::fprintf(stderr, "merdiva_edu_app: %s\n", qUtf8Printable(message));
}

void endWithStartupProblem(const StartupProblem &problem)
{
    printStartupProblem(problem.line);
    const int exitCode = problem.exitCode;
    if (!problem.asDialog) {
        QCoreApplication::exit(exitCode);
        return;
    }
    // Kept until the application ends; the loop that shows it is the running one.
    auto *engine = new QQmlApplicationEngine(QCoreApplication::instance());
    // Has to come before load(), which creates the root object with these values.
    engine->setInitialProperties(
        { { QStringLiteral("heading"), problem.heading }, { QStringLiteral("message"), problem.message } });
    engine->load(QUrl(QStringLiteral("qrc:/host/StartupProblem.qml")));
    auto *window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QWindow *>(engine->rootObjects().first());
    // With no window to close, nothing else here would end the event loop, so the exit is
    // requested directly.
    if (window == nullptr) {
        QCoreApplication::exit(exitCode);
        return;
    }
    // Closing the last window would end the program with exit code 0.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Hiding the window, which closing it does, is what ends the program with the problem's code.
    QObject::connect(window, &QWindow::visibleChanged, window, [exitCode](bool visible) {
        if (!visible)
            QCoreApplication::exit(exitCode);
    });
    window->show();
    window->raise();
    window->requestActivate();
}
