/*
 * Computes exponentially growing, randomly spread waits and sleeps them as a coroutine without
 * blocking the thread.
 */
#include "retry_policy.h"

#include <QRandomGenerator>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>

namespace merdiva {

std::chrono::milliseconds RetryPolicy::delayBeforeAttempt(int n, double r) const
{
    const double delay = double(baseDelay.count()) * std::pow(2.0, n) * r;
    // The cap follows the random factor: by default, with r = 1, n = 3 gives 1600 ms and n = 8
    // gives 51200, cut to 30000.
    const double capped = std::min(delay, double(maxDelay.count()));
    return std::chrono::milliseconds(std::llround(std::max(capped, 0.0)));
}

double RetryPolicy::uniformFactor()
{
    return 0.75 + 0.5 * QRandomGenerator::global()->generateDouble();
}

QCoro::Task<> RetryPolicy::sleepOnLoop(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace merdiva
