// The benchmark program's entry point: Google Benchmark's own, with its usual options.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
