#include "dependency_injection.h"

#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "di/service_registry.h"

#include <QStandardPaths>

namespace merdiva {

StorePaths StorePaths::forCurrentUser()
{
    const QString keyFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return StorePaths{
        .boxFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        .keyFile = std::filesystem::path(keyFolder.toStdString()) / "token.key",
    };
}

void DependencyInjection::init()
{
    ServiceRegistry &services = registry();
    const StorePaths &paths = services.find<StorePaths>();

    // 1. The settings store.
    auto *localization = services.isRegistered<Localization>() ? &services.find<Localization>() : nullptr;
    services.put(std::make_unique<HiveServices>(paths.boxFolder, createTokenProtection(paths.keyFile),
                                                [localization] {
                                                    return localization != nullptr ? localization->locale()
                                                                                   : QString();
                                                }),
                 {.permanent = true});
}

} // namespace merdiva
