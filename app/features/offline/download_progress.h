#pragma once

#include "features/offline/download_failure.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <utility>

namespace merdiva {

// How fast a download goes: bytes a second over the last few seconds of its
// transfer. Cleared when the transfer stops, so a pause shows no speed.
class TransferSpeed
{
public:
    TransferSpeed();

    // The download holds `bytes` now.
    void sample(qint64 bytes);
    void clear() { m_samples.clear(); }
    // 0 when not known.
    [[nodiscard]] double bytesPerSecond() const;

private:
    QElapsedTimer m_clock;
    // (milliseconds, bytes) of the last few seconds.
    std::deque<std::pair<qint64, qint64>> m_samples;
};

// A download's figures as every control shows them.
namespace download_text {

// "1.5 MB", "820 KB".
[[nodiscard]] QString size(qint64 bytes);
// "1:05", "12:00:09": a time left.
[[nodiscard]] QString duration(qint64 seconds);
// "1.5 MB of 10.0 MB · 200 KB/s · 0:45 left": the bytes held, the total when
// known, and while it runs with a known speed the speed and the time left.
[[nodiscard]] QString progress(qint64 received, qint64 total, bool running, double bytesPerSecond);
// Why a download failed, in the interface's language; empty when it did not.
[[nodiscard]] QString failure(const DownloadFailure &failure);

} // namespace download_text

} // namespace merdiva
