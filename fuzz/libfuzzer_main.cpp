// The libFuzzer side of every fuzz target: the target's entry does the work.

#include "fuzz_entry.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Some targets use Qt classes that expect an application object, as the
    // program and the replay test have one. Kept to the end, reachable.
    static QCoreApplication *const application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return merdiva::fuzz::fuzzOne(data, size);
}
