/*
 * Lets plain test code wait for a coroutine: a wrapper coroutine awaits the task, stores its value
 * or exception in the caller's locals and quits the caller's event loop. The wrapper holds
 * pointers to those locals, so they must outlive it.
 */
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace merdiva::test {

namespace detail {

template<class T>
QCoro::Task<> settle(
    QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, QEventLoop *loop, bool *done)
{
    // The exception is kept instead of leaving the wrapper, so the lines that set done and quit
    // the loop run either way.
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr *error, QEventLoop *loop, bool *done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(QEventLoop &loop, const bool &done)
{
    // A task that never suspends has already called quit() on a loop not yet running, which has no
    // effect; exec() would then sit until the time limit.
    if (done)
        return;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(60'000);
    loop.exec();
    if (!done)
        throw std::runtime_error("the task did not finish within 60 s");
}

} // namespace detail

// Runs `task` on a nested event loop to its end; returns its value or
// rethrows its exception.
template<class T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settle(std::move(task), &result, &error, &loop, &done);
    detail::spin(loop, done);
    if (error)
        std::rethrow_exception(error);
    // Without an error the result was set, so the dereference holds.
    return std::move(*result);
}

inline void runTask(QCoro::Task<> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settleVoid(std::move(task), &error, &loop, &done);
    detail::spin(loop, done);
    if (error)
        std::rethrow_exception(error);
}

} // namespace merdiva::test
