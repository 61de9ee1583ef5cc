// Loading the interface texts is the first start-up step; it should stay well
// below 5 ms so the splash appears at once.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadLanguageStrings(benchmark::State& state) {
    static const char* const kCodes[] = {"IT", "EN", "DE", "FR", "ES"};
    const char* code = kCodes[state.range(0)];
    zv::App app;  // no program-folder copy: the installed table is read
    for (auto _ : state) {
        bool ok = zv::LoadLanguageStrings(app, code);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(app.core.lang.UiText.data());
    }
}
BENCHMARK(BM_LoadLanguageStrings)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
