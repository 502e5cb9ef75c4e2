#include "periodic_timer.h"

#include <QPointer>
#include <QTimer>

namespace merdiva {

namespace {

class LoopTimer final : public PeriodicTimer
{
public:
    LoopTimer(std::chrono::milliseconds period, std::function<void()> tick)
        : m_timer(new QTimer)
    {
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(tick));
        m_timer->start(period);
    }

    ~LoopTimer() override
    {
        // A tick may be what cancels the timer: the QTimer goes once its
        // signal has returned.
        if (m_timer) {
            m_timer->stop();
            m_timer->disconnect();
            m_timer->deleteLater();
        }
    }

    LoopTimer(const LoopTimer &) = delete;
    LoopTimer &operator=(const LoopTimer &) = delete;

private:
    QPointer<QTimer> m_timer;
};

} // namespace

std::unique_ptr<PeriodicTimer> startPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick)
{
    return std::make_unique<LoopTimer>(period, std::move(tick));
}

} // namespace merdiva
