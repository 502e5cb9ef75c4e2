// The Windows links (connectivity_win.cpp) as a ConnectivityService: change
// reports arrive on a system thread and are handed to the UI thread.

#include "connectivity_service.h"
#include "connectivity_win.h"

#include "platform/platform_log.h"

namespace merdiva {

namespace {

QList<ConnectivityResult> currentResults()
{
    QList<ConnectivityResult> results;
    try {
        for (const windows::LinkKind kind : windows::currentLinkKinds()) {
            switch (kind) {
            case windows::LinkKind::Wired:
                results.append(ConnectivityResult::Wired);
                break;
            case windows::LinkKind::Wireless:
                results.append(ConnectivityResult::Wireless);
                break;
            case windows::LinkKind::Mobile:
                results.append(ConnectivityResult::Mobile);
                break;
            case windows::LinkKind::Vpn:
                results.append(ConnectivityResult::Vpn);
                break;
            case windows::LinkKind::Other:
                results.append(ConnectivityResult::Other);
                break;
            }
        }
    } catch (const windows::LinkError &error) {
        throw ConnectivityError(error.what());
    }
    return connectivityList(results);
}

class WindowsConnectivityService final : public ConnectivityService
{
public:
    WindowsConnectivityService()
    {
        try {
            m_last = currentResults();
        } catch (const ConnectivityError &error) {
            platformLog(lcPlatformConnectivity(), QString::fromUtf8(error.what()));
        }
        try {
            // Queued to this object: a report that arrives while it is being
            // destroyed is dropped with it.
            m_watch = windows::watchLinkChanges([this] {
                QMetaObject::invokeMethod(
                    this, [this] { refresh(); }, Qt::QueuedConnection);
            });
        } catch (const windows::LinkError &error) {
            platformLog(lcPlatformConnectivity(),
                QStringLiteral("Network link changes cannot be watched: ") + QString::fromUtf8(error.what()));
        }
    }

    // The watch goes first, so no report is queued to a half-destroyed object.
    ~WindowsConnectivityService() override { m_watch.reset(); }

    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override { co_return currentResults(); }

private:
    void refresh()
    {
        try {
            const QList<ConnectivityResult> now = currentResults();
            if (now == m_last)
                return;
            m_last = now;
            Q_EMIT connectivityChanged(now);
        } catch (const ConnectivityError &error) {
            platformLog(lcPlatformConnectivity(), QString::fromUtf8(error.what()));
        }
    }

    QList<ConnectivityResult> m_last;
    std::unique_ptr<windows::LinkChangeWatch> m_watch;
};

} // namespace

std::unique_ptr<ConnectivityService> createConnectivityService()
{
    return std::make_unique<WindowsConnectivityService>();
}

} // namespace merdiva
