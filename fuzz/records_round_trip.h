#pragma once

#include <stdexcept>
#include <string_view>

namespace merdiva {

// A record that reads or writes inconsistently: what the fuzzer hunts for.
class RoundTripBroken : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// Parses `bytes` as JSON and feeds the value to every record's fromJson (and,
// for a list, to every list reader). Whatever reads is written with toJson, read
// again and written again: that must neither fail nor change, and the written
// JSON must survive printing and parsing. A JsonReadError on the input itself
// is the documented outcome and returns quietly; a broken rule throws
// RoundTripBroken, anything else escapes as it is.
void checkRecordsRoundTrip(std::string_view bytes);

} // namespace merdiva
