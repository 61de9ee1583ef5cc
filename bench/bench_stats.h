#pragma once
// The timing summaries the benchmark programs report: p50, p95 (p99) and
// max, over the repetitions of a benchmark or over the samples one run took
// (frame times, keystrokes). Nothing is asserted; the figures go beside the
// targets by hand.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zv::bench {

// The sample at rank q (0 ... 1) of the sorted samples, rounded to the
// nearest rank; 0 without samples.
inline double Quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(samples.size() - 1, rank)];
}

enum class WithP99 { No, Yes };

// Reports a benchmark's repetitions as p50, p95 (p99) and max only.
inline benchmark::internal::Benchmark* Percentiles(benchmark::internal::Benchmark* b, WithP99 p99 = WithP99::No) {
    b->ReportAggregatesOnly(true)
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return Quantile(v, 0.50); })
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Quantile(v, 0.95); });
    if (p99 == WithP99::Yes)
        b->ComputeStatistics("p99", [](const std::vector<double>& v) { return Quantile(v, 0.99); });
    return b->ComputeStatistics("max", [](const std::vector<double>& v) { return Quantile(v, 1.0); });
}

// The usual shape of a slow operation: one timed iteration per run, `runs`
// runs, in milliseconds, summarised as above.
inline benchmark::internal::Benchmark* TimedRuns(benchmark::internal::Benchmark* b, int runs = 20,
                                                 WithP99 p99 = WithP99::No) {
    return Percentiles(b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(runs), p99);
}

// The samples one run took (per-frame or per-keystroke times), as counters
// "<name>_<unit>": p50, p95, p99 and max.
inline void ReportSamples(benchmark::State& state, const std::vector<double>& samples, const std::string& unit = "ms") {
    state.counters["p50_" + unit] = Quantile(samples, 0.5);
    state.counters["p95_" + unit] = Quantile(samples, 0.95);
    state.counters["p99_" + unit] = Quantile(samples, 0.99);
    state.counters["max_" + unit] = Quantile(samples, 1.0);
}

}  // namespace zv::bench
