#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace merdiva {

// A running periodic timer; destroying it cancels it, so its owner can never
// be called back after it has gone.
class PeriodicTimer
{
public:
    virtual ~PeriodicTimer() = default;
};

// Starts a timer that calls `tick` every `period`. Owners take one of these
// as a seam, so tests deliver the ticks themselves instead of waiting.
using PeriodicTimerFactory
    = std::function<std::unique_ptr<PeriodicTimer>(std::chrono::milliseconds period, std::function<void()> tick)>;

// The event loop's timer.
[[nodiscard]] std::unique_ptr<PeriodicTimer> startPeriodicTimer(
    std::chrono::milliseconds period, std::function<void()> tick);

} // namespace merdiva
