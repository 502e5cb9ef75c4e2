#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace merdiva {

// Why a lesson's video link may not reach the video engine, or nothing when
// it may. The engine opens whatever an address names (local files, its own
// filter graphs, descriptors), and the link comes from the platform's server,
// so only a plain stream address passes: https (plain http only to this
// machine), no user part, and, when the deployment lists media hosts
// (lower case), one of those hosts.
[[nodiscard]] std::optional<QString> lessonLinkRefusal(const QString &link, const QStringList &mediaHosts);

} // namespace merdiva
