// The engine's own costs: a frame of many objects with a per-frame component each, and loading
// the larger engine scene from its file.
#include <benchmark/benchmark.h>

#include "app/GameRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSamples.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"

using namespace mudlark::platform;

// Each timed iteration is one 1/60 s frame over all 1,000 objects, and the item count is scaled to
// match: 500 iterations report 500,000 items, so the rate reads as object updates per second.
static void BM_FrameOfThousandObjects(benchmark::State& state) {
    mudlark::registerAllComponents();
    Engine engine;
    for (int i = 0; i < 1000; ++i)
        engine.createObject("O" + std::to_string(i))->addComponent<FrameCounter>();
    // One frame runs before the clock starts, so work done only on the first frame of new
    // components stays out of the figure.
    engine.frame(1.0 / 60);
    for (auto _ : state)
        engine.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOfThousandObjects);

static void BM_LoadEngineScene(benchmark::State& state) {
    mudlark::registerAllComponents();
    std::string path = SceneCatalog::defaultFolder() + "/engine-basics.json";
    for (auto _ : state) {
        // The result is local to the iteration, so tearing the scene down is timed together with
        // building it.
        auto r = buildSceneFile(path, Registry::global());
        benchmark::DoNotOptimize(r.scene);
    }
}
BENCHMARK(BM_LoadEngineScene);

static void BM_SwitchToEngineScene(benchmark::State& state) {
    mudlark::registerAllComponents();
    // One engine serves all iterations, so from the second one on each load starts with the
    // previous iteration's scene in place.
    Engine engine;
    engine.setCatalog(std::make_unique<SceneCatalog>(SceneCatalog::defaultFolder()));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.loadSceneNow("Engine Basics"));
}
BENCHMARK(BM_SwitchToEngineScene);

// Every shipped scene, built from its file (the budget is 50 ms for any scene).
static void BM_BuildShippedScene(benchmark::State& state, const char* file) {
    mudlark::registerAllComponents();
    std::string path = SceneCatalog::defaultFolder() + "/" + file;
    for (auto _ : state) {
        auto r = buildSceneFile(path, Registry::global());
        // A null scene marks the run as failed, so a broken file shows up as an error and not as a
        // very fast build.
        if (!r.scene)
            state.SkipWithError("the scene does not build");
        benchmark::DoNotOptimize(r.scene);
    }
}
BENCHMARK_CAPTURE(BM_BuildShippedScene, CarrierMode, "carrier-mode.json")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildShippedScene, Level8, "level-8.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildShippedScene, MainMenu, "main-menu.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildShippedScene, LevelSelection, "level-selection.json")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
