#include "download_progress.h"

#include "core/services/translations.h"

#include <cmath>

namespace merdiva {

namespace {

// The speed is measured over this much of the latest transfer.
constexpr qint64 kSpeedWindowMilliseconds = 3000;

} // namespace

TransferSpeed::TransferSpeed()
{
    m_clock.start();
}

void TransferSpeed::sample(qint64 bytes)
{
    const qint64 now = m_clock.elapsed();
    m_samples.emplace_back(now, bytes);
    while (m_samples.size() > 2 && now - m_samples.front().first > kSpeedWindowMilliseconds)
        m_samples.pop_front();
}

double TransferSpeed::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return 0;
    const auto &[firstTime, firstBytes] = m_samples.front();
    const auto &[lastTime, lastBytes] = m_samples.back();
    if (lastTime <= firstTime)
        return 0;
    return double(lastBytes - firstBytes) * 1000.0 / double(lastTime - firstTime);
}

namespace download_text {

QString size(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return translate(QStringLiteral("sizeKilobytes")).arg((bytes + 1023) / 1024);
    return translate(QStringLiteral("sizeMegabytes")).arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds
        = QStringLiteral("%1:%2")
              .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             : QString::number(seconds / 60))
              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

QString progress(qint64 received, qint64 total, bool running, double bytesPerSecond)
{
    QString text
        = total > 0 ? translate(QStringLiteral("downloadOfTotal")).arg(size(received), size(total)) : size(received);
    if (running && bytesPerSecond > 0) {
        text += QStringLiteral(" · ") + translate(QStringLiteral("downloadSpeed")).arg(size(qint64(bytesPerSecond)));
        if (total > received)
            text += QStringLiteral(" · ")
                + translate(QStringLiteral("downloadTimeLeft"))
                      .arg(duration(qint64(std::ceil(double(total - received) / bytesPerSecond))));
    }
    return text;
}

QString failure(const DownloadFailure &failure)
{
    using Kind = DownloadFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::Connection:
        return translate(QStringLiteral("downloadFailedConnection"));
    case Kind::ServerRefused:
        return translate(QStringLiteral("downloadFailedServer")).arg(failure.status);
    case Kind::AddressRefused:
        return translate(QStringLiteral("downloadFailedAddress"));
    case Kind::Disk:
        return translate(QStringLiteral("downloadFailedDisk"));
    case Kind::Damaged:
        return translate(QStringLiteral("downloadFailedDamaged"));
    case Kind::Other:
        break;
    }
    return translate(QStringLiteral("downloadFailedOther"));
}

} // namespace download_text

} // namespace merdiva
