// libFuzzer target: arbitrary bytes through the JSON parse and every record.

#include "records_round_trip.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    merdiva::checkRecordsRoundTrip(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
