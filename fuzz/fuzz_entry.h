#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace merdiva::fuzz {

// A rule of the code under test broken by an input: what the fuzzers hunt for
// besides crashes and sanitizer reports. Thrown out of fuzzOne, it ends a
// fuzzer run (uncaught) and fails the corpus replay in `make test`.
class RuleBroken : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One input of a fuzz target. Each target (fuzz/<target>_entry.cpp) defines
// it once; the libFuzzer main and the corpus replay test both call it.
int fuzzOne(const std::uint8_t *data, std::size_t size);

} // namespace merdiva::fuzz
