// A preference read against a plain std::unordered_map<std::string, int> lookup, over the same
// ~30 keys. Budget: BM_PrefRead at most 1.5 times BM_UnorderedMapLookup.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace {

// Returns 15 fixed names followed by Level1Stars to Level15Stars, 30 in all. Both benchmarks fill
// their store in this order, so a key has the same value in each.
std::vector<std::string> keys() {
    std::vector<std::string> names = {"Coins",     "SelectedCar", "MusicOn",    "SoundOn",
                                      "Quality",   "Sensitivity", "Controls",   "TutorialDone",
                                      "RateShown", "AdsRemoved",  "NosCount",   "FreeModeCar",
                                      "LastLevel", "TotalRaces",  "TotalStunts"};
    for (int i = 1; i <= 15; ++i) {
        names.push_back("Level" + std::to_string(i) + "Stars");
    }
    return names;
}

// This must be one of the names from keys(), so that both sides time a hit. It is the 22nd name
// (15 fixed, then i = 7), so both lookups yield 22.
constexpr const char* LookedUp = "Level7Stars";

void BM_PrefRead(benchmark::State& state) {
    mudlark::platform::PreferenceStore store;  // in memory: reads never touch a database anyway
    int value = 0;
    for (const std::string& key : keys()) {
        store.setInt(key, ++value);
    }
    std::string_view key = LookedUp;
    for (auto _ : state) {
        // Makes the compiler assume the key may have changed, so it cannot move the lookup out of
        // the loop.
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(store.getInt(key));
    }
}
BENCHMARK(BM_PrefRead);

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    int value = 0;
    for (const std::string& key : keys()) {
        map.emplace(key, ++value);
    }
    // Built once before the loop, so constructing a std::string is not charged to the map.
    std::string key = LookedUp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        auto it = map.find(key);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace

BENCHMARK_MAIN();
