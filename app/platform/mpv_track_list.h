#pragma once

#include <QVariantList>

struct mpv_node;

namespace merdiva {

// The video variants of a stream as the quality menu offers them, from the
// engine's "track-list" (which it reads from the HLS master playlist): maps of
// "id" and "height", highest first. Tracks that are not video, have no height
// or are malformed are left out, and so are ids and heights the menu cannot
// hold: outside int, or id 0, which stands for the engine's own choice.
[[nodiscard]] QVariantList videoVariantsOf(const mpv_node &trackList);

} // namespace merdiva
