// Arbitrary bytes through the JSON parse and every record's read and write,
// and through both readers of records, which must agree.

#include "fuzz_entry.h"
#include "readers_agree.h"
#include "records_round_trip.h"

#include <string_view>

namespace merdiva::fuzz {

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkRecordsRoundTrip(text);
    checkRecordReadersAgree(text);
    return 0;
}

} // namespace merdiva::fuzz
