/*
 * Turns mpv's node tree of tracks into plain Qt maps for the quality menu. One pass over the array
 * gathers type, id and height from each track's keys, a range check keeps the usable video tracks,
 * and a sort orders them. The result holds copies, so it doesn't depend on the node afterwards.
 */
#include "mpv_track_list.h"

#include <mpv/client.h>

#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace merdiva {

QVariantList videoVariantsOf(const mpv_node &trackList)
{
    QVariantList variants;
    if (trackList.format != MPV_FORMAT_NODE_ARRAY)
        return variants;
    for (int i = 0; i < trackList.u.list->num; ++i) {
        const mpv_node &track = trackList.u.list->values[i];
        if (track.format != MPV_FORMAT_NODE_MAP)
            continue;
        // Fresh for each track: a missing or wrongly typed key leaves an empty type or a zero,
        // which the check below rejects, instead of the previous track's value.
        QString type;
        std::int64_t id = 0;
        std::int64_t height = 0;
        for (int k = 0; k < track.u.list->num; ++k) {
            const std::string_view key = track.u.list->keys[k];
            const mpv_node &value = track.u.list->values[k];
            if (key == "type" && value.format == MPV_FORMAT_STRING)
                type = QString::fromUtf8(value.u.string);
            else if (key == "id" && value.format == MPV_FORMAT_INT64)
                id = value.u.int64;
            else if (key == "demux-h" && value.format == MPV_FORMAT_INT64)
                height = value.u.int64;
        }
        // The menu holds ids and heights as int, and id 0 is its "Auto".
        if (type == QLatin1String("video") && height > 0 && height <= std::numeric_limits<int>::max() && id > 0
            && id <= std::numeric_limits<int>::max())
            variants.append(
                QVariantMap { { QStringLiteral("id"), qint64(id) }, { QStringLiteral("height"), qint64(height) } });
    }
    // Heights 480, 1080, 720 come out as 1080, 720, 480; equal heights have no fixed order, as
    // std::sort is not stable.
    std::sort(variants.begin(), variants.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("height")).toInt() > b.toMap().value(QStringLiteral("height")).toInt();
    });
    return variants;
}

} // namespace merdiva
