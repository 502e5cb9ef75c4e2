#pragma once

#include "core/utils/periodic_timer.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace merdiva::test {

// Periodic timers whose time a test passes by hand: each running timer ticks
// once for every whole period that has passed since it started.
class FakeTimers
{
public:
    class Timer final : public PeriodicTimer
    {
    public:
        Timer(FakeTimers &owner, std::chrono::milliseconds period, std::function<void()> tick)
            : m_owner(owner)
            , m_period(period)
            , m_tick(std::move(tick))
        {
            m_owner.m_live.emplace(this, m_owner.m_now);
        }
        ~Timer() override { m_owner.m_live.erase(this); }
        Timer(const Timer &) = delete;
        Timer &operator=(const Timer &) = delete;

    private:
        friend class FakeTimers;
        FakeTimers &m_owner;
        std::chrono::milliseconds m_period;
        std::function<void()> m_tick;
    };

    PeriodicTimerFactory factory()
    {
        return [this](std::chrono::milliseconds period, std::function<void()> tick) -> std::unique_ptr<PeriodicTimer> {
            periods.push_back(period);
            return std::make_unique<Timer>(*this, period, std::move(tick));
        };
    }

    // `time` passes; ticks come in time order, and a timer stopped by a tick
    // ticks no more.
    void advance(std::chrono::milliseconds time)
    {
        const auto end = m_now + time;
        for (;;) {
            Timer *next = nullptr;
            std::chrono::milliseconds due {};
            for (const auto &[timer, lastTick] : m_live) {
                const auto at = lastTick + timer->m_period;
                if (at <= end && (next == nullptr || at < due)) {
                    next = timer;
                    due = at;
                }
            }
            if (next == nullptr)
                break;
            m_now = due;
            m_live[next] = due;
            next->m_tick();
        }
        m_now = end;
    }

    // One second passes.
    void second() { advance(std::chrono::seconds(1)); }
    void seconds(int count) { advance(std::chrono::seconds(count)); }

    [[nodiscard]] std::size_t live() const { return m_live.size(); }

    std::vector<std::chrono::milliseconds> periods;

private:
    // timer -> when it started or last ticked
    std::map<Timer *, std::chrono::milliseconds> m_live;
    std::chrono::milliseconds m_now { 0 };
};

} // namespace merdiva::test
