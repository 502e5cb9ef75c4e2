#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace merdiva {

// One video variant of a master playlist.
struct HlsVariant
{
    QUrl url;
    int height = 0; // 0 when the playlist gives no resolution
    qint64 bandwidth = 0;
};

// The variants of a master playlist, addresses resolved against `base`; an
// empty list when `text` is a media playlist (no variants) or none at all.
[[nodiscard]] std::vector<HlsVariant> parseMasterPlaylist(const QByteArray &text, const QUrl &base);

// The variant a download takes: the highest at or below `preferredHeight`,
// else the lowest there is. Nothing for an empty list.
[[nodiscard]] std::optional<HlsVariant> chooseVariant(const std::vector<HlsVariant> &variants, int preferredHeight);

// The files of a media playlist in playing order (an initialisation section
// first, when it names one), or why it cannot be saved as one file: segments
// that are encrypted or ranges of a file are not concatenated streams.
[[nodiscard]] std::variant<std::vector<QUrl>, QString> parseMediaPlaylist(const QByteArray &text, const QUrl &base);

} // namespace merdiva
