// merdiva_edu_app: creates the main window and the QML engine, loads the
// application module data/app.so and runs its entry point.

#include "graphics_fallback.h"
#include "host_window.h"
#include "module_interface.h"
#include "platform_win.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlEngine>

#include <cstdio>

namespace {

void fail(const QString &message)
{
    std::fprintf(stderr, "merdiva_edu_app: %s\n", qUtf8Printable(message));
}

std::vector<std::string> utf8Arguments(const QStringList &arguments)
{
    std::vector<std::string> result;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.push_back(arguments[i].toStdString());
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    attachParentConsole();
    [[maybe_unused]] const ComApartment com;
    if (!mediaComponentsPresent())
        return 1;

    // Arabic glyphs get colour fringes with distance-field text under OpenGL.
    if (!qEnvironmentVariableIsSet("QML_DISABLE_DISTANCEFIELD"))
        qputenv("QML_DISABLE_DISTANCEFIELD", "1");

    QCoreApplication::setOrganizationName(QStringLiteral("Merdiva"));
    QCoreApplication::setApplicationName(QStringLiteral("merdiva_edu_app"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERDIVA_VERSION_TEXT));
    QGuiApplication application(argc, argv);

    const QString modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(kMerdivaModuleRelativePath);
    QLibrary module(modulePath);
    if (!module.load()) {
        fail(QStringLiteral("cannot load the application module %1: %2").arg(modulePath, module.errorString()));
        return 1;
    }
    // The module is never unloaded: QML types and coroutine frames live in it
    // until the process ends.
    const auto entryPoint = reinterpret_cast<MerdivaEntryPoint>(module.resolve(kMerdivaEntryPointName));
    if (entryPoint == nullptr) {
        fail(QStringLiteral("the application module %1 has no entry point %2")
                 .arg(modulePath, QString::fromLatin1(kMerdivaEntryPointName)));
        return 1;
    }

    chooseSceneGraphBackend();

    merdiva::host::HostContext context;
    int exitCode = 0;
    {
        QQmlEngine engine;
        HostWindow window;
        context.arguments = utf8Arguments(QCoreApplication::arguments());
        context.window = window.window();
        context.engine = &engine;
        context.windowService = &window;
        exitCode = entryPoint(&context);
        if (exitCode == kMerdivaRunEventLoop)
            exitCode = QGuiApplication::exec();
    }
    if (context.shutdown)
        context.shutdown();
    return exitCode;
}
