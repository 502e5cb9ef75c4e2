/*
 * Turns a termination signal into an ordinary quit of the event loop. The handler writes a byte to
 * one end of a socket pair, and a notifier on the other end calls quit() from the loop's thread.
 */
#include "quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only do async-signal-safe work: it writes one byte,
// and the event loop reads it through a socket notifier.
int signalSockets[2] = { -1, -1 };
constexpr std::array kTerminationSignals { SIGTERM, SIGHUP, SIGINT };

void onTerminationSignal(int signal)
{
    // The default action is restored before anything else, so a second signal of the same kind
    // ends the process even if the loop never reads the byte.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signal, &defaultAction, nullptr);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qWarning("Termination signals end the program without saving: no socket pair for them");
        return;
    }
    auto *notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char bytes[16];
        // The sockets are non-blocking, so this drains what is there and then stops instead of
        // waiting.
        while (::read(signalSockets[0], bytes, sizeof bytes) > 0) { }
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });

    // Handlers are installed last, when the sockets they write to exist.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kTerminationSignals)
        sigaction(signal, &action, nullptr);
}
