#pragma once

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <exception>

namespace merdiva {

namespace detail {
inline QCoro::Task<> failLoudly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qFatal("Unhandled error in a task started without waiting: %s", error.what());
    }
}
} // namespace detail

// Starts `task` without waiting for it ("without waiting" steps). The task is
// kept alive until it finishes; an exception escaping it is a programming
// error and ends the process with its description.
inline void fireAndForget(QCoro::Task<> task)
{
    QCoro::connect(detail::failLoudly(std::move(task)), QCoreApplication::instance(), [] {});
}

} // namespace merdiva
