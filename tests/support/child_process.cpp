#include "child_process.h"

#include <QCoreApplication>

namespace merdiva::test {

namespace {
constexpr const char *kVariable = "MERDIVA_CHILD_CASE";
}

void startChildCase(QProcess &child, const QString &name, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QString::fromLatin1(kVariable), name);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
}

ChildOutcome runChildCase(const QString &name, const QStringList &launcher)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kVariable), name);
    child.setProcessEnvironment(environment);
    if (launcher.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), {});
    else
        child.start(launcher.first(), launcher.mid(1) << QCoreApplication::applicationFilePath());
    ChildOutcome outcome;
    outcome.finished = child.waitForFinished(60'000);
    outcome.exitStatus = child.exitStatus();
    outcome.exitCode = child.exitCode();
    outcome.standardError = QString::fromUtf8(child.readAllStandardError());
    return outcome;
}

std::optional<int> runRequestedChildCase(int argc, char **argv, const ChildCases &cases)
{
    const QString name = qEnvironmentVariable(kVariable);
    if (name.isEmpty())
        return std::nullopt;
    QCoreApplication application(argc, argv);
    const auto found = cases.find(name);
    if (found == cases.end()) {
        std::fprintf(stderr, "no child case named %s\n", qUtf8Printable(name));
        return 3;
    }
    found->second();
    return 0; // the case was expected to end the process before this
}

} // namespace merdiva::test
