// A career race as it is played: one simulated second of "Carrier Mode" (60 frames with physics
// and every component of the scene) while the driving bot takes the level's route, through the
// same on-screen buttons a player holds. The budget is 1,000 simulated seconds a wall second,
// that is at most 1 ms an iteration.
#include <benchmark/benchmark.h>

#include "app/GameRegistry.h"
#include "app/GameSetup.h"
#include "gameplay/HudCameraScript.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/DrivingBot.h"

using namespace mudlark;

namespace {

// Starts the race afresh and lets the bot drive; false when the scene does not load.
bool startRace(platform::Engine& engine) {
    if (!engine.loadSceneNow("Carrier Mode"))
        return false;
    for (int i = 0; i < 12; ++i)  // the controls and the clock are released 0.1 s in
        engine.frame(1.0 / 60);
    platform::GameObject* car = HudCameraScript::instance->playerCar();
    auto* bot = car ? car->getComponent<platform::DrivingBot>() : nullptr;
    if (!bot)
        return false;
    bot->setEnabled(true);
    return true;
}

}  // namespace

static void BM_CareerRaceSecond(benchmark::State& state) {
    registerAllComponents();
    platform::LogCapture quiet;
    platform::Engine engine;
    engine.setCatalog(
        std::make_unique<platform::SceneCatalog>(platform::SceneCatalog::defaultFolder()));
    RunnerHooks hooks;
    installServices(engine, hooks, true);
    engine.prefs().setString("Mode", "CareerMode");
    engine.prefs().setInt("Level", int(state.range(0)));
    engine.prefs().setInt("Vehicle", 1);
    engine.prefs().setInt("Tutorial", 1);
    if (!startRace(engine)) {
        state.SkipWithError("the race does not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i)
            engine.frame(1.0 / 60);
        HudCameraScript* hud = HudCameraScript::instance.get();
        if (!hud || hud->outcomeRecorded()) {
            state.PauseTiming();
            startRace(engine);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CareerRaceSecond)->Arg(1)->Arg(14)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
