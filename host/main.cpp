// merdiva_edu_app: creates the main window and the QML engine, loads the
// application module data/app.so and runs its entry point.

#include "config/settings.h"
#include "graphics_fallback.h"
#include "host_window.h"
#include "module_interface.h"
#include "platform_win.h"
#include "startup_problem.h"

#ifndef _WIN32
#include "display_check.h"
#include "quit_on_signal.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcessEnvironment>
#include <QQmlEngine>

#include <cstdio>

namespace {

// The arguments after the program path, UTF-8, for the module.
std::vector<std::string> moduleArguments([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#ifdef _WIN32
    return commandLineArguments();
#else
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    return arguments;
#endif
}

#ifdef _WIN32
std::string mediaCheckMessage()
{
    const QString program = QString::fromStdString(programPath());
    const QString config = QFileInfo(program).dir().filePath(QStringLiteral("data/config.json"));
    const merdiva::MediaLinks links = merdiva::Settings::mediaLinks(config, QProcessEnvironment::systemEnvironment());
    const auto utf8 = [](const std::optional<QString> &link) {
        return link ? std::optional<std::string>(link->toStdString()) : std::nullopt;
    };
    return merdiva::host::mediaCheckMessage(utf8(links.info), utf8(links.download));
}
#endif

// The module loads the video engine's library while it starts and calls this
// when it cannot; the program ends with exit code 1 once the person was told.
void tellVideoEngineMissing(HostWindow &mainWindow, const QString &problem)
{
#ifdef _WIN32
    const bool asDialog = true;
    // The library ships beside the program.
    const QString advice = QStringLiteral("the file libmpv-2.dll beside the program, is missing or damaged.\n\n"
                                          "Install Merdiva Academy again.");
#else
    const bool asDialog = DisplayCheck::personCanSeeWindows(QProcessEnvironment::systemEnvironment());
    const QString advice = QStringLiteral("the library libmpv, is missing or damaged.\n\n"
                                          "Install the package libmpv2 and start Merdiva Academy again.");
#endif
    // Known as soon as the window shows, or even before: it never shows again.
    mainWindow.withdraw();
    endWithStartupProblem({ .line = problem,
        .heading = QStringLiteral("Video engine missing"),
        .message = QStringLiteral("Merdiva Academy cannot start: its video engine, ") + advice,
        .asDialog = asDialog,
        .exitCode = 1 });
}

// Everything of the program, returning its exit code once the window, the
// engine, the module's services and the application object are gone.
int run(int argc, char *argv[])
{
    attachParentConsole();
    [[maybe_unused]] const ComApartment com;
#ifdef _WIN32
    if (!mediaComponentsPresent()) {
        showMediaComponentsMissing(mediaCheckMessage());
        return 1;
    }
#else
    // Qt aborts when it cannot open the display: check first and say so.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const auto problem = DisplayCheck::problem(environment)) {
        printStartupProblem(*problem);
        return 1;
    }
#endif
    const std::vector<std::string> arguments = moduleArguments(argc, argv);

    // Arabic glyphs get colour fringes with distance-field text under OpenGL.
    if (!qEnvironmentVariableIsSet("QML_DISABLE_DISTANCEFIELD"))
        qputenv("QML_DISABLE_DISTANCEFIELD", "1");
    // The scene graph sizes its texture atlas after the window (2048 x 1024,
    // 8 MB held by the driver); what the atlas gets here are icons and small
    // pictures, which a 512 x 512 one holds. Larger pictures get textures of
    // their own, as they do anyway.
    for (const char *side : { "QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT" }) {
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");
    }

    QCoreApplication::setOrganizationName(QStringLiteral("Merdiva"));
    QCoreApplication::setApplicationName(QStringLiteral("merdiva_edu_app"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERDIVA_VERSION_TEXT));
    // Qt sees the program name alone: every argument belongs to the module
    // (links, chiefly), so none of them can set Qt's own options such as
    // -platformpluginpath. Qt is configured through its environment instead.
    int qtArgumentCount = 1;
    QGuiApplication application(qtArgumentCount, argv);
#ifndef _WIN32
    quitOnTerminationSignals();
#endif

    const QString modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(kMerdivaModuleRelativePath);
    QLibrary module(modulePath);
    if (!module.load()) {
        printStartupProblem(
            QStringLiteral("cannot load the application module %1: %2").arg(modulePath, module.errorString()));
        return 1;
    }
    // The module is never unloaded: QML types and coroutine frames live in it
    // until the process ends.
    const auto entryPoint = reinterpret_cast<MerdivaEntryPoint>(module.resolve(kMerdivaEntryPointName));
    if (entryPoint == nullptr) {
        printStartupProblem(QStringLiteral("the application module %1 has no entry point %2")
                                .arg(modulePath, QString::fromLatin1(kMerdivaEntryPointName)));
        return 1;
    }

    chooseSceneGraphBackend();

    merdiva::host::HostContext context;
    int exitCode = 0;
    {
        QQmlEngine engine;
        HostWindow window;
        if (!window.create()) {
            std::fprintf(stderr, "%s\n", kMerdivaViewFailure);
            return 1;
        }
        context.arguments = arguments;
        context.window = window.window();
        context.engine = &engine;
        context.windowService = &window;
        context.videoEngineMissing = [&window](const QString &problem) { tellVideoEngineMissing(window, problem); };
        exitCode = entryPoint(&context);
        if (exitCode == kMerdivaRunEventLoop)
            exitCode = QGuiApplication::exec();
    }
    if (context.shutdown)
        context.shutdown();
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    const int exitCode = run(argc, argv);
#ifdef _WIN32
    endProcess(exitCode);
#else
    return exitCode;
#endif
}
