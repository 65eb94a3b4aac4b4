// The user interface's per-frame walk over the shipped screens, headless:
//   BM_UiFrameWalk/<screen>  after each engine frame of the screen, what a window frame asks of
//     the interface: every widget of every active canvas in draw order with its rectangle and
//     widget components (what the interface renderer reads, with the hover test of each button
//     under the pointer), and the button with the keyboard focus. Only the walk is timed (manual
//     time, microseconds a frame); the frame in between stays out of the figure but may change
//     the object tree, as play does (counter changed_frames: the share of frames that did).
// Each runs several repetitions: read the median and the spread (stddev, min, max).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/GameRegistry.h"
#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSystem.h"
#include "state/SceneNames.h"

using namespace mudlark;
using namespace mudlark::platform;

namespace {

using Clock = std::chrono::steady_clock;

// One frame's interface work; returns a figure that depends on all of it.
float walk(UiSystem& ui, UiFocus& focus, Vec2 pointer) {
    float sum = 0;
    const GameObject* hovered = ui.receiverAt(pointer);
    auto on = [](const Component* c) { return c && c->enabled(); };
    for (const UiSystem::Widget& w : ui.widgetsInDrawOrder()) {
        if (!on(w.image) && !on(w.slider) && !on(w.text))
            continue;
        const Rect r = canvasRectOf(*w.object);
        sum += r.min.x + r.size.y;
        if (on(w.button) || on(w.hold))
            sum += hovered == w.object ? 1.f : 0.f;
    }
    if (Button* b = focus.focused())
        sum += canvasRectOf(b->gameObject()).min.y;
    return sum;
}

void BM_UiFrameWalk(benchmark::State& state, const char* scene) {
    LogCapture quiet;
    registerAllComponents();
    Engine engine;
    RunnerHooks hooks;
    engine.setCatalog(std::make_unique<SceneCatalog>(SceneCatalog::defaultFolder()));
    installServices(engine, hooks, true);
    engine.prefs().setString("Mode", "CareerMode");
    engine.prefs().setInt("Level", 1);
    engine.prefs().setInt("Vehicle", 1);
    engine.prefs().setInt("Vehicle1", 1);
    engine.prefs().setInt("Tutorial", 1);
    auto* ui = engine.service<UiSystem>();
    auto* focus = engine.service<UiFocus>();
    if (!ui || !focus || !engine.loadSceneNow(scene)) {
        state.SkipWithError("the screen does not load");
        return;
    }
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60);
    const Vec2 pointer = ui->screen().canvasSize * 0.5f;
    int64_t changedFrames = 0;
    for (auto _ : state) {
        const uint64_t tree = engine.treeVersion();
        engine.frame(1.0 / 60);
        changedFrames += engine.treeVersion() != tree;
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(walk(*ui, *focus, pointer));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    // The share of frames after which the lists had to be rebuilt.
    state.counters["changed_frames"] =
        benchmark::Counter(double(changedFrames) / double(state.iterations()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_UiFrameWalk, MainMenu, scenes::MainMenu)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiFrameWalk, Garage, scenes::VehicleSelection)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiFrameWalk, LevelSelection, scenes::LevelSelection)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiFrameWalk, RaceHud, scenes::CarrierMode)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
