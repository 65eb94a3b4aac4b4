// The JSON reader: a descriptor-like object of 100,000 and 600,000 keys (the size that once took
// minutes), a long array of numbers, and the largest shipped scene, each parsed whole. Reported
// per parse with the repetitions' median and spread.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/scene/SceneLoader.h"

using namespace mudlark::platform;

namespace {

// Builds the object in memory; a count of 2 gives {"key0":0,"key1":1} and 0 gives {}. The index
// makes each key distinct, so the parser meets no duplicates.
std::string manyKeys(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// The fixed .25 suffix gives each element a fractional part: a count of 2 yields [0.25,1.25].
std::string manyNumbers(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += std::to_string(i) + ".25";
    }
    return text + "]";
}

// The caller has finished building or reading the text before the loop starts, so only parsing is
// timed.
void parseWhole(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // The result lives inside the loop body, so freeing the parsed tree counts towards each
        // iteration as well.
        JsonParseResult parsed = JsonValue::parse(text);
        if (!parsed.value)
            state.SkipWithError(parsed.error.c_str());
        benchmark::DoNotOptimize(parsed.value);
    }
    // Total bytes over all iterations, from which the library derives a throughput that can be
    // compared between inputs of different sizes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

static void BM_ParseObjectOfManyKeys(benchmark::State& state) {
    parseWhole(state, manyKeys(int(state.range(0))));
}
BENCHMARK(BM_ParseObjectOfManyKeys)
    ->Arg(100000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

static void BM_ParseArrayOfNumbers(benchmark::State& state) {
    parseWhole(state, manyNumbers(int(state.range(0))));
}
BENCHMARK(BM_ParseArrayOfNumbers)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

static void BM_ParseLargestShippedScene(benchmark::State& state) {
    std::string error;
    const auto text = readWholeFile(SceneCatalog::defaultFolder() + "/carrier-mode.json",
                                    size_t(64) << 20, error);
    // Must return before the dereference below, since a failed read leaves no text to parse.
    if (!text) {
        state.SkipWithError(error.c_str());
        return;
    }
    parseWhole(state, *text);
}
BENCHMARK(BM_ParseLargestShippedScene)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
