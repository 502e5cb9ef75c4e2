#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace merdiva {

// How often and how patiently a request is tried. The waits, the attempt
// deadline and the random factor are values here so that tests can shorten
// them instead of sleeping.
struct RetryPolicy
{
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    int maxAttempts = 4;
    std::chrono::milliseconds attemptTimeout { 4000 };
    std::chrono::milliseconds baseDelay { 200 };
    std::chrono::milliseconds maxDelay { 30'000 };
    // Draws r uniformly from [0.75, 1.25] for each wait.
    std::function<double()> randomFactor = uniformFactor;
    // Waits on the event loop.
    Wait wait = sleepOnLoop;

    // The wait before attempt n + 1: baseDelay * 2^n * r, at most maxDelay.
    [[nodiscard]] std::chrono::milliseconds delayBeforeAttempt(int n, double r) const;

    [[nodiscard]] static double uniformFactor();
    static QCoro::Task<> sleepOnLoop(std::chrono::milliseconds duration);
};

} // namespace merdiva
