#include "reply_wait.h"

#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace merdiva {

namespace {

int &awaitedCount()
{
    static int count = 0;
    return count;
}

} // namespace

int repliesAwaited()
{
    return awaitedCount();
}

// The timer lives in this frame, so the wait always ends: each event only
// records what happened and fires the timer at once.
QCoro::Task<ReplyEnd> waitForReply(QNetworkReply *reply, std::chrono::milliseconds timeout)
{
    if (reply->isFinished())
        co_return ReplyEnd::Finished;
    ++awaitedCount();
    const auto counted = qScopeGuard([] { --awaitedCount(); });
    ReplyEnd end = ReplyEnd::TimedOut;
    QTimer wake;
    wake.setSingleShot(true);
    const auto endWith = [&end, &wake](ReplyEnd how) {
        end = how;
        wake.start(0);
    };
    QObject::connect(reply, &QNetworkReply::finished, &wake, [endWith] { endWith(ReplyEnd::Finished); });
    QObject::connect(reply, &QObject::destroyed, &wake, [endWith] { endWith(ReplyEnd::Gone); });
    wake.start(timeout);
    co_await qCoro(&wake, &QTimer::timeout);
    co_return end;
}

} // namespace merdiva
