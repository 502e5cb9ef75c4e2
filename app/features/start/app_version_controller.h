#pragma once

#include "di/controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace merdiva {

class SharedRemoteDatasources;

// The version gate: whether the running version is older than the minimum
// the service publishes, with the store link to offer, and the review flag.
class AppVersionController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the start screen")
    Q_PROPERTY(bool isForceUpdate READ isForceUpdate NOTIFY isForceUpdateChanged)
    Q_PROPERTY(QString storeUrl READ storeUrlText NOTIFY isForceUpdateChanged)
    Q_PROPERTY(bool isReviewing READ isReviewing NOTIFY isReviewingChanged)

public:
    AppVersionController(std::unique_ptr<SharedRemoteDatasources> shared, QString runningVersion,
        std::optional<QString> storeUrl, QObject *parent = nullptr);
    ~AppVersionController() override;

    [[nodiscard]] bool isForceUpdate() const { return m_isForceUpdate; }
    [[nodiscard]] const std::optional<QString> &storeUrl() const { return m_storeUrl; }
    [[nodiscard]] bool isReviewing() const { return m_isReviewing; }

    // Compares the running version with the published minimum.
    QCoro::Task<> checkForceUpdate();
    // Stores the service's review flag; false on any failure.
    QCoro::Task<> fetchIsReviewing();

    void onReady() override;

    // True when `current` is older than `minimum`: pieces split at "." compare
    // as integers (a piece that is none counts as 0); with all common pieces
    // equal, the version with fewer pieces is older. A blank minimum: false.
    [[nodiscard]] static bool _isVersionLower(const QString &current, const QString &minimum);

Q_SIGNALS:
    void isForceUpdateChanged();
    void isReviewingChanged();

private:
    [[nodiscard]] QString storeUrlText() const { return m_storeUrl.value_or(QString()); }

    std::unique_ptr<SharedRemoteDatasources> m_shared;
    QString m_runningVersion;
    std::optional<QString> m_configuredStoreUrl;
    bool m_isForceUpdate = false;
    std::optional<QString> m_storeUrl;
    bool m_isReviewing = false;
};

} // namespace merdiva
