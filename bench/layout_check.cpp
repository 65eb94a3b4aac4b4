// The layout check of `--check-scenes`: every shipped scene built and checked, as the command
// does it (fonts loaded once), and the check alone on the largest menu scene.
#include <benchmark/benchmark.h>

#include "app/GameRegistry.h"
#include "app/SceneLayout.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/window/LayoutCheck.h"

using namespace mudlark::platform;

static void BM_LayoutCheckOfEveryScene(benchmark::State& state) {
    mudlark::registerAllComponents();
    SceneCatalog catalog(SceneCatalog::defaultFolder());
    for (auto _ : state)
        benchmark::DoNotOptimize(mudlark::checkSceneLayouts(catalog));
}
BENCHMARK(BM_LayoutCheckOfEveryScene)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

static void BM_LayoutCheckOfLevelSelection(benchmark::State& state) {
    mudlark::registerAllComponents();
    window::LayoutFonts fonts;
    std::string error;
    if (!fonts.load(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto built =
        buildSceneFile(SceneCatalog::defaultFolder() + "/level-selection.json", Registry::global());
    const window::LayoutSubject subject = mudlark::layoutSubject(*built.scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(window::checkLayout(subject, fonts));
}
BENCHMARK(BM_LayoutCheckOfLevelSelection)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
