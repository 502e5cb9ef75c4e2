// The quality menu of the lesson player. The engine reads the HLS master
// playlist and reports its tracks as a "track-list" node; the input is such a
// node written as JSON (objects are maps, arrays are arrays). The variants
// offered must be video with a height, ids and heights the menu can hold
// (an id of 0 is "Auto"), highest first.

#include "fuzz_entry.h"
#include "platform/mpv_track_list.h"
#include "records/json_read_rules.h"

#include <mpv/client.h>

#include <QVariantMap>

#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace merdiva::fuzz {

namespace {

// Owns every piece of the node tree it builds, as the engine's free would.
class NodeTree
{
public:
    mpv_node build(const Json &value)
    {
        mpv_node node {};
        switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            node.format = MPV_FORMAT_NONE;
            break;
        case Json::value_t::boolean:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = value.get<bool>() ? 1 : 0;
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            node.format = MPV_FORMAT_INT64;
            node.u.int64 = value.get<std::int64_t>();
            break;
        case Json::value_t::number_float:
            node.format = MPV_FORMAT_DOUBLE;
            node.u.double_ = value.get<double>();
            break;
        case Json::value_t::string:
        case Json::value_t::binary:
            node.format = MPV_FORMAT_STRING;
            node.u.string = m_texts.emplace_back(value.is_string() ? value.get<std::string>() : std::string()).data();
            break;
        case Json::value_t::array:
        case Json::value_t::object: {
            node.format = value.is_array() ? MPV_FORMAT_NODE_ARRAY : MPV_FORMAT_NODE_MAP;
            mpv_node_list &list = m_lists.emplace_back();
            std::vector<mpv_node> &values = m_values.emplace_back();
            std::vector<char *> &keys = m_keys.emplace_back();
            for (auto it = value.begin(); it != value.end(); ++it) {
                values.push_back(build(*it));
                if (value.is_object())
                    keys.push_back(m_texts.emplace_back(it.key()).data());
            }
            list.num = int(values.size());
            list.values = values.data();
            list.keys = value.is_object() ? keys.data() : nullptr;
            node.u.list = &list;
            break;
        }
        }
        return node;
    }

private:
    std::deque<std::string> m_texts;
    std::deque<mpv_node_list> m_lists;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char *>> m_keys;
};

bool fitsInt(const QVariant &value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    return ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    const std::optional<Json> value = parseJsonOrNothing(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!value)
        return 0;
    NodeTree tree;
    const mpv_node trackList = tree.build(*value);
    const QVariantList variants = videoVariantsOf(trackList);

    int previousHeight = std::numeric_limits<int>::max();
    for (const QVariant &variant : variants) {
        const QVariantMap map = variant.toMap();
        const QVariant id = map.value(QStringLiteral("id"));
        const QVariant height = map.value(QStringLiteral("height"));
        // The menu labels and picks variants by int.
        if (!fitsInt(id) || !fitsInt(height))
            throw RuleBroken("a variant's id or height does not fit the menu");
        if (height.toInt() <= 0)
            throw RuleBroken("a variant without a height");
        // 0 stands for the engine's own choice in the menu.
        if (id.toInt() <= 0)
            throw RuleBroken("a variant the menu cannot pick");
        if (height.toInt() > previousHeight)
            throw RuleBroken("the variants are not highest first");
        previousHeight = height.toInt();
    }
    if (variants.size() > (value->is_array() ? qsizetype(value->size()) : 0))
        throw RuleBroken("more variants than tracks");
    return 0;
}

} // namespace merdiva::fuzz
