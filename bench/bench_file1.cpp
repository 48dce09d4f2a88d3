// Speed of the number texts and box filters that every window and report calls for each value.
#include "core/File1.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A mix of short, repeating, negative, very large and very small numbers, so that no single form
// of number decides the result.
const std::vector<double> kValues = {48.1, 2.0, 0.00005, 1.0 / 3.0, -123456.789, 1.5e20, 0.0000471, 7.25};

void BM_numberText(benchmark::State& state) {
    for (auto _ : state)
        for (const double x : kValues)
            benchmark::DoNotOptimize(velkor::numberText(x));
    // Each iteration converts all eight values, so the reported rate is per value, not per pass
    // over the list.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kValues.size()));
}
BENCHMARK(BM_numberText);

void BM_pointText(benchmark::State& state) {
    for (auto _ : state)
        for (const double x : kValues)
            benchmark::DoNotOptimize(velkor::pointText(x));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kValues.size()));
}
BENCHMARK(BM_pointText);

void BM_filterDecimalAndRead(benchmark::State& state) {
    const std::string typed = "12,3456.7x";
    for (auto _ : state) {
        const velkor::FilterResult r = velkor::filterDecimal(typed, 3);
        // Reads what the filter returned, so one item is the whole path from typed text to number.
        benchmark::DoNotOptimize(velkor::readDecimal(r.text));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_filterDecimalAndRead);

} // namespace
