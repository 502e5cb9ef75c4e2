/*
 * Runs a named case in a second copy of the test executable, so that the case may end its process
 * without ending the tests. The parent functions put the name in an environment variable and start
 * the program; in the child, runRequestedChildCase reads it, runs the matching function and turns
 * the result into an exit code.
 */
#include "child_process.h"

#include <QCoreApplication>

namespace merdiva::test {

namespace {
constexpr const char *kVariable = "MERDIVA_CHILD_CASE";

QProcessEnvironment childEnvironment(const QString &name, const QProcessEnvironment &added = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(added);
    // Inserted last, so neither the inherited environment nor `added` can replace the name.
    environment.insert(QString::fromLatin1(kVariable), name);
    return environment;
}

} // namespace

ChildOutcome runChildCase(const QString &name, const QStringList &launcher)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(name));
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

std::unique_ptr<QProcess> startChildCase(const QString &name, const QProcessEnvironment &environment)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(childEnvironment(name, environment));
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

std::optional<int> runRequestedChildCase(int argc, char **argv, const ChildCases &cases)
{
    const QString name = qEnvironmentVariable(kVariable);
    // Unset and empty look the same here; both send main() on to the normal tests.
    if (name.isEmpty())
        return std::nullopt;
    QCoreApplication application(argc, argv);
    const auto found = cases.find(name);
    if (found == cases.end()) {
        std::fprintf(stderr, "no child case named %s\n", qUtf8Printable(name));
        // Non-zero, so died() is also true for an unknown name; only the message tells the two
        // apart.
        return 3;
    }
    found->second();
    return 0; // the case was expected to end the process before this
}

} // namespace merdiva::test
