// merdiva_demo_platform: the demo learning platform as a program, for
// `make run` and for trying the client by hand. See --help.

#include "demo_platform.h"
#include "platform_options.h"

#include <csignal>
#include <fstream>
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

    std::ofstream logFile;
    if (options.logFile) {
        logFile.open(*options.logFile, std::ios::app);
        if (!logFile) {
            std::cerr << "merdiva_demo_platform: cannot write the log file " << options.logFile->string() << '\n';
            return 1;
        }
    }
    std::mutex logMutex;
    options.platform.log = [&logFile, &logMutex](const std::string &line) {
        const std::lock_guard lock(logMutex);
        std::cerr << line << std::endl;
        if (logFile.is_open())
            logFile << line << std::endl;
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
