// The usual benchmark main; a benchmark program that needs its own (one that
// starts a QApplication, say) defines a strong main and this one yields.
#include <benchmark/benchmark.h>

__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
