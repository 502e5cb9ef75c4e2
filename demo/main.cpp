// merdiva_demo_platform: the demo learning platform as a program, for
// `make run` and for trying the client by hand. See --help.

#include "demo_platform.h"
#include "platform_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>

using namespace merdiva::demo;

int main(int argc, char **argv)
{
    ProgramOptions options;
    try {
        options = parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument &error) {
        std::cerr << "merdiva_demo_platform: " << error.what() << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }

    // The log holds one-time codes: readable by this user alone, also when an
    // earlier run left it readable by others; a link in its place is refused.
    int logFile = -1;
    if (options.logFile) {
        logFile = ::open(options.logFile->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (logFile < 0 || ::fchmod(logFile, 0600) != 0) {
            std::cerr << "merdiva_demo_platform: cannot write the log file " << options.logFile->string() << '\n';
            return 1;
        }
    }
    std::mutex logMutex;
    options.platform.log = [logFile, &logMutex](const std::string &line) {
        const std::lock_guard lock(logMutex);
        std::cerr << line << std::endl;
        if (logFile >= 0) {
            const std::string entry = line + '\n';
            if (::write(logFile, entry.data(), entry.size()) < 0)
                std::cerr << "merdiva_demo_platform: a line could not be added to the log file\n";
        }
    };

    // The server threads inherit this mask, so only sigwait below sees the
    // signals and the platform stops cleanly on Ctrl+C or a kill.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DemoPlatform platform(options.platform);
    try {
        platform.start();
    } catch (const std::exception &error) {
        std::cerr << "merdiva_demo_platform: " << error.what() << '\n';
        return 1;
    }
    std::cout << "serviceOrigin=" << platform.serviceOrigin() << '\n'
              << "webOrigin=" << platform.webOrigin() << '\n'
              << "apiKey=" << platform.apiKey() << '\n'
              << "pushRelayUrl=" << platform.pushRelayUrl() << std::endl;
    options.platform.log("[demo] Ready. The demo students are listed in the README (\"Demo platform\"); "
                         "one-time codes appear here. Stop with Ctrl+C.");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    options.platform.log("[demo] Stopping");
    platform.stop();
    return 0;
}
