#pragma once

#include <QProcess>
#include <QString>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace merdiva::test {

// What a case run in a child process left behind.
struct ChildOutcome
{
    bool finished = false; // false when it could not start or ran too long
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QString standardError;

    // True when the child ended by a crash, an abort or a non-zero exit.
    [[nodiscard]] bool died() const { return finished && (exitStatus == QProcess::CrashExit || exitCode != 0); }
};

using ChildCases = std::map<QString, std::function<void()>>;

// Runs this test executable again with only the named child case: for
// behaviour that ends the process (programming errors that abort). A
// `launcher` (a program and its arguments) runs the child inside it.
ChildOutcome runChildCase(const QString &name, const QStringList &launcher = {});

// The same, started and not waited for, with `environment` added: for cases
// that run beside each other. The caller waits and reads its output.
std::unique_ptr<QProcess> startChildCase(const QString &name, const QProcessEnvironment &environment = {});

// In main(): runs the case a parent asked for and returns its exit code.
std::optional<int> runRequestedChildCase(int argc, char **argv, const ChildCases &cases);

} // namespace merdiva::test

// A test main that can also run child cases. APP is QCoreApplication or QGuiApplication.
#define MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestObject, APP, cases)                                                     \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (const auto code = merdiva::test::runRequestedChildCase(argc, argv, cases))                                 \
            return *code;                                                                                              \
        APP app(argc, argv);                                                                                           \
        TestObject testObject;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&testObject, argc, argv);                                                                  \
    }
