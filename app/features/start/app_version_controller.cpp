/*
 * Decides whether the running version is too old and keeps the review flag for QML. Both checks
 * await the shared remote source, then confirm that the controller still exists before touching
 * members. onReady starts only the review check; checkForceUpdate has to be called from outside.
 */
#include "app_version_controller.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "features/session/shared_remote_datasources.h"

#include <QPointer>
#include <QRegularExpression>

namespace merdiva {

namespace {

// An integer literal with blanks around it, an optional sign, then decimal
// digits or hexadecimal digits after 0x; anything else counts as 0.
qint64 versionPiece(const QString &piece)
{
    // Group 1 is the sign, group 2 hexadecimal digits, group 3 decimal digits. "0x1F" gives 31,
    // "010" gives 10, and "5-beta" does not match and gives 0.
    static const QRegularExpression literal(QStringLiteral(R"(^\s*([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))\s*$)"));
    const QRegularExpressionMatch match = literal.match(piece);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 magnitude
        = match.captured(2).isEmpty() ? match.captured(3).toLongLong(&ok, 10) : match.captured(2).toLongLong(&ok, 16);
    // Digits too large for qint64 fail the conversion and count as 0. The magnitude is never
    // negative, so negating it cannot overflow.
    if (!ok)
        return 0;
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

} // namespace

AppVersionController::AppVersionController(std::unique_ptr<SharedRemoteDatasources> shared, QString runningVersion,
    std::optional<QString> storeUrl, QObject *parent)
    : Controller(parent)
    , m_shared(std::move(shared))
    , m_runningVersion(std::move(runningVersion))
    , m_configuredStoreUrl(std::move(storeUrl))
{
}

AppVersionController::~AppVersionController() = default;

bool AppVersionController::_isVersionLower(const QString &current, const QString &minimum)
{
    // Also covers a missing "android" entry, which arrives as an empty string.
    if (minimum.trimmed().isEmpty())
        return false;
    const QStringList currentPieces = current.split(QLatin1Char('.'));
    const QStringList minimumPieces = minimum.split(QLatin1Char('.'));
    const qsizetype common = std::min(currentPieces.size(), minimumPieces.size());
    for (qsizetype i = 0; i < common; ++i) {
        const qint64 have = versionPiece(currentPieces[i]);
        const qint64 need = versionPiece(minimumPieces[i]);
        // The first differing piece decides: "1.9" is lower than "1.10" because 9 < 10, and later
        // pieces are ignored.
        if (have != need)
            return have < need;
    }
    // "1.2" is therefore lower than "1.2.0", though the missing piece would be zero.
    return currentPieces.size() < minimumPieces.size();
}

QCoro::Task<> AppVersionController::checkForceUpdate()
{
    QPointer<AppVersionController> self(this);
    const auto versions = co_await m_shared->fetchAppVersions();
    if (!self || !versions)
        co_return;
    const QString minimum = versions->value(QStringLiteral("android"));
    const bool lower = _isVersionLower(m_runningVersion, minimum);
    devLog(QStringLiteral("current version: ") + m_runningVersion);
    devLog(QStringLiteral("_isVersionLower: ") + (lower ? QStringLiteral("true") : QStringLiteral("false")));
    if (!lower)
        co_return;
    m_isForceUpdate = true;
    // Set before the signal, because the storeUrl property shares isForceUpdateChanged and QML
    // rereads both on it.
    m_storeUrl = m_configuredStoreUrl;
    Q_EMIT isForceUpdateChanged();
}

QCoro::Task<> AppVersionController::fetchIsReviewing()
{
    QPointer<AppVersionController> self(this);
    const bool reviewing = co_await m_shared->isReviewing();
    // The lifetime test must come first, since m_isReviewing belongs to the controller that may be
    // gone.
    if (!self || reviewing == m_isReviewing)
        co_return;
    m_isReviewing = reviewing;
    Q_EMIT isReviewingChanged();
}

void AppVersionController::onReady()
{
    fireAndForget(fetchIsReviewing());
}

} // namespace merdiva
