// Arbitrary bytes through the JSON parse and every record's read and write.

#include "fuzz_entry.h"
#include "records_round_trip.h"

#include <string_view>

namespace merdiva::fuzz {

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    checkRecordsRoundTrip(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}

} // namespace merdiva::fuzz
