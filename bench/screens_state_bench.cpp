// Work the screens ask for while the user types.

#include "features/auth/d_country_screen_state.h"

#include <benchmark/benchmark.h>

using namespace merdiva;

namespace {

// The picker filters the whole catalogue again on every keystroke; typing
// "South Korea" and erasing it again is 22 searches.
void BM_CountrySearchTyping(benchmark::State &state)
{
    DCountryScreenState picker;
    const QString typed = QStringLiteral("South Korea");
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            picker.search(typed.left(length));
        for (qsizetype length = typed.size() - 1; length >= 0; --length)
            picker.search(typed.left(length));
        benchmark::DoNotOptimize(picker.count());
    }
    state.SetItemsProcessed(state.iterations() * 2 * typed.size());
}
BENCHMARK(BM_CountrySearchTyping)->Unit(benchmark::kMicrosecond);

} // namespace
