// merdiva_bench_launch PROGRAM [ARGUMENTS...]: starts PROGRAM with the
// first-frame option and prints the milliseconds from the launch to its first
// frame: a whole-process figure, read against the same monotonic clock the
// program prints. Exit code 1 when the program prints no first frame within
// 60 s or ends with an error.

#include "first_frame_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kTimeoutMilliseconds = 60000;

long long steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the child's output until the first-frame line; its time, or -1.
long long readFirstFrame(int fd)
{
    std::string output;
    char buffer[4096];
    const long long deadline = steadyNanoseconds() + kTimeoutMilliseconds * 1000000LL;
    while (steadyNanoseconds() < deadline) {
        pollfd wait { fd, POLLIN, 0 };
        if (poll(&wait, 1, 1000) <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return -1;
        output.append(buffer, std::size_t(got));
        if (const auto at = output.find("first frame at "); at != std::string::npos) {
            if (const auto end = output.find('\n', at); end != std::string::npos)
                return std::atoll(output.c_str() + at + std::strlen("first frame at "));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    setenv(merdiva::host::kExitAfterFirstFrameVariable, "1", 1);
    int output[2];
    if (pipe(output) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = 0;
    const long long launched = steadyNanoseconds();
    if (posix_spawn(&child, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    close(output[1]);
    const long long firstFrame = readFirstFrame(output[0]);
    if (firstFrame < 0) {
        kill(child, SIGKILL);
    } else {
        // Whatever else it prints, so it never blocks on a full pipe while ending.
        char rest[4096];
        while (read(output[0], rest, sizeof rest) > 0) { }
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (firstFrame < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: no first frame, or an error at the end (status %d)\n", argv[1], status);
        return 1;
    }
    std::printf("%.2f\n", double(firstFrame - launched) / 1e6);
    return 0;
}
