#pragma once

#include "core/network/retry_policy.h"
#include "fake_connectivity.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace merdiva {
class HiveServices;
class Navigator;
class Localization;
} // namespace merdiva

namespace merdiva::test {

// The registry as the start-up leaves it, against a given service origin: the
// deployment settings, a settings store in a temporary folder, the connection
// factory, a fake connectivity service, a navigator with the shell's three
// routes (on "/"), then every row of DependencyInjection::init, whose start-up
// fetches run offline and are forgotten. Retries wait no wall-clock time; the
// waits they asked for are recorded.
class BackendFixture
{
public:
    static inline const QString kApiKey = QStringLiteral("k3yAbCdEfGhIjKlMnO");

    explicit BackendFixture(const QString &serviceOrigin);
    ~BackendFixture();
    BackendFixture(const BackendFixture &) = delete;
    BackendFixture &operator=(const BackendFixture &) = delete;

    [[nodiscard]] HiveServices &hive() const;
    [[nodiscard]] Navigator &navigator() const;
    [[nodiscard]] Localization &localization() const;
    [[nodiscard]] FakeConnectivityService &connectivity() const { return *m_connectivity; }
    // The folder of the settings store, its key and the stored locale.
    [[nodiscard]] QString storeFolder() const { return m_folder.path(); }

    // The waits that retries asked for, in order.
    [[nodiscard]] const std::vector<std::chrono::milliseconds> &waits() const { return *m_waits; }
    // The attempt deadline (default 4 s) for tests of slow replies.
    void setAttemptTimeout(std::chrono::milliseconds timeout);

private:
    QTemporaryDir m_folder;
    FakeConnectivityService *m_connectivity = nullptr;
    std::shared_ptr<std::vector<std::chrono::milliseconds>> m_waits;
};

} // namespace merdiva::test
