// A career race as it is played, in the real race scene with its static props.
//
//   BM_CareerRaceSecond/L: one simulated second of "Carrier Mode" at level L (60 frames with
//     physics and every component of the scene) while the driving bot takes the level's route,
//     through the same on-screen buttons a player holds. Counter sim_s_per_s: simulated seconds a
//     wall second; budget at least 3,000 on one core.
//   BM_RaceStepVsBullet/L: the same race, and in each frame two extra steps of its world, each
//     timed: one by the engine and one as a plain Bullet program steps the same world.
//       engine: PhysicsWorld::onFixedStep, that is syncing bodies, statics and triggers in from
//         their transforms and fields, the step callbacks (the player vehicle's controller:
//         gearbox, pedals, its btRaycastVehicle::updateVehicle with the four wheel rays cast
//         through the statics kept near the car, anti-roll, drag), Bullet's stepSimulation,
//         writing the bodies' poses and velocities back, and the contact and trigger events.
//       bullet: stepSimulation of the same btDiscreteDynamicsWorld, with the same bodies and
//         statics, and a btRaycastVehicle on the player's chassis as the world's action, so that
//         Bullet updates it inside the step; nothing else. That vehicle is the bench's own, with
//         the controller's wheels, tuning and inputs copied in before each step, casting its
//         wheel rays as a plain Bullet program does: the world's rayTest, skipping the chassis
//         and objects without contact response (trigger volumes).
//     The two steps take turns going first, so that neither always finds the caches warm.
//     Counters engine_us, bullet_us and ratio; budget: a ratio of at most 1.15.
//   BM_WholeProcessLevel/L: one `mudlark --headless` process from exec to exit playing level L
//     with the bot until the result screen. Counter sim_s_per_s; budget at least 1,500.
//   BM_HeadlessStart: one `mudlark --headless` process from exec to exit for a script that
//     quits in the first frame. Budget: under 50 ms.
//   BM_LoadRaceScene/F, BM_RaceStepProps/F: "Carrier Mode" with every prop group (fences,
//     rocks, trees, forest, reeds, stones, walls) F times over, copies spread across the map:
//     loading the scene (budget: under 50 ms at F = 10), and the engine's physics step in the
//     race (budget: at F = 10 under twice the step at F = 1).
// Each runs several repetitions: read the median and the spread (stddev, min, max).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRegistry.h"
#include "app/GameSetup.h"
#include "gameplay/HudCameraScript.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/DrivingBot.h"
#include "platform/vehicle/VehicleInternal.h"
#include "state/SceneNames.h"
#include "support/BenchSupport.h"

using namespace mudlark;

using mudlark::bench::freshDataDir;
using mudlark::bench::readToEnd;

namespace {

using Clock = std::chrono::steady_clock;

// The level's scene: levels 2 and 8 are raced in "Level 8".
const char* sceneOf(int level) {
    return level == 2 || level == 8 ? "Level 8" : "Carrier Mode";
}

struct Race {
    platform::LogCapture quiet;
    platform::Engine engine;
    RunnerHooks hooks;
    int level;

    explicit Race(int level_, std::unique_ptr<platform::SceneCatalog> catalog = nullptr)
        : level(level_) {
        registerAllComponents();
        engine.setCatalog(catalog ? std::move(catalog)
                                  : std::make_unique<platform::SceneCatalog>(
                                        platform::SceneCatalog::defaultFolder()));
        installServices(engine, hooks, true);
        engine.prefs().setString("Mode", "CareerMode");
        engine.prefs().setInt("Level", level);
        engine.prefs().setInt("Vehicle", 1);
        engine.prefs().setInt("Tutorial", 1);
    }

    // Starts the race afresh and lets the bot drive; false when the scene does not load.
    bool start() {
        if (!engine.loadSceneNow(sceneOf(level)))
            return false;
        for (int i = 0; i < 12; ++i)  // the controls and the clock are released 0.1 s in
            engine.frame(1.0 / 60);
        platform::GameObject* car =
            HudCameraScript::instance ? HudCameraScript::instance->playerCar() : nullptr;
        auto* bot = car ? car->getComponent<platform::DrivingBot>() : nullptr;
        if (!bot)
            return false;
        bot->setEnabled(true);
        return true;
    }

    // Once the race has ended, waits for the result screen it has asked for (a restart before
    // that would race the pending switch), then starts again.
    bool restartWhenOver() {
        HudCameraScript* hud = HudCameraScript::instance.get();
        if (hud && !hud->outcomeRecorded())
            return true;
        for (int i = 0; i < 600 && engine.activeSceneName() != scenes::GameOver; ++i)
            engine.frame(1.0 / 60);
        return start();
    }
};

// One engine physics step run outside the frame, as a frame runs it; its wall time in ns.
double timedEngineStep(platform::Engine& engine, platform::PhysicsWorld& physics) {
    engine.time().setInFixedStep(true);
    const auto t0 = Clock::now();
    physics.onFixedStep(float(platform::Time::FixedStep));
    const auto t1 = Clock::now();
    engine.time().setInFixedStep(false);
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
}

// The Bullet vehicle of the player's car, or null.
btRaycastVehicle* playerVehicle() {
    platform::GameObject* car =
        HudCameraScript::instance ? HudCameraScript::instance->playerCar() : nullptr;
    auto* vc = car ? car->getComponent<platform::VehicleController>() : nullptr;
    return vc ? platform::VehicleControllerAccess::bulletVehicle(*vc) : nullptr;
}

// Wheel rays as a plain Bullet program casts them in a world with trigger volumes.
class PlainWheelRays : public btVehicleRaycaster {
public:
    PlainWheelRays(btCollisionWorld& world, const btCollisionObject* chassis)
        : world_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        platform::ClosestRay ray(from, to, chassis_, false);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit())
            return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject* chassis_;
};

// The Bullet side's vehicle: on the game vehicle's chassis, with its wheels as they stand.
struct PlainVehicle {
    std::unique_ptr<PlainWheelRays> rays;
    std::unique_ptr<btRaycastVehicle> vehicle;

    btRaycastVehicle& like(btCollisionWorld& world, btRaycastVehicle& game) {
        if (!vehicle || vehicle->getRigidBody() != game.getRigidBody() ||
            vehicle->getNumWheels() != game.getNumWheels()) {
            btRaycastVehicle::btVehicleTuning tuning;
            rays = std::make_unique<PlainWheelRays>(world, game.getRigidBody());
            vehicle = std::make_unique<btRaycastVehicle>(tuning, game.getRigidBody(), rays.get());
            vehicle->setCoordinateSystem(game.getRightAxis(), game.getUpAxis(),
                                         game.getForwardAxis());
            for (int i = 0; i < game.getNumWheels(); ++i) {
                const btWheelInfo& w = game.getWheelInfo(i);
                vehicle->addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS,
                                  w.m_wheelAxleCS, w.m_suspensionRestLength1, w.m_wheelsRadius,
                                  tuning, w.m_bIsFrontWheel);
            }
        }
        for (int i = 0; i < game.getNumWheels(); ++i)
            vehicle->getWheelInfo(i) = game.getWheelInfo(i);
        return *vehicle;
    }
};

std::string selfFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// Runs the game binary with `args`, the script on its stdin; returns its stdout ("" on failure).
std::string runGame(const std::vector<std::string>& args, const std::string& script) {
    const std::string exe = selfFolder() + "/mudlark";
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (write(in[1], script.data(), script.size()) < 0) {
    }
    close(in[1]);
    const std::string text = readToEnd(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string{};
}

// The simulated time of the last event line of a headless run's output.
double lastEventTime(const std::string& out) {
    const size_t at = out.rfind("\"time\":");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 7);
}

}  // namespace

static void BM_CareerRaceSecond(benchmark::State& state) {
    Race race(int(state.range(0)));
    if (!race.start()) {
        state.SkipWithError("the race does not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i)
            race.engine.frame(1.0 / 60);
        state.PauseTiming();
        const bool going = race.restartWhenOver();
        state.ResumeTiming();
        if (!going) {
            state.SkipWithError("the race does not restart");
            return;
        }
    }
    state.counters["sim_s_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CareerRaceSecond)
    ->Arg(1)
    ->Arg(14)
    ->Iterations(20)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

static void BM_RaceStepVsBullet(benchmark::State& state) {
    Race race(int(state.range(0)));
    if (!race.start()) {
        state.SkipWithError("the race does not start");
        return;
    }
    auto* physics = platform::PhysicsWorld::of(race.engine);
    double engineNs = 0, bulletNs = 0;
    btDiscreteDynamicsWorld& world = physics->impl().world;
    PlainVehicle plain;
    auto bulletStep = [&] {
        btRaycastVehicle* game = playerVehicle();
        if (!game)
            return false;
        btRaycastVehicle& vehicle = plain.like(world, *game);
        world.addAction(&vehicle);
        const auto t0 = Clock::now();
        world.stepSimulation(float(platform::Time::FixedStep), 0, float(platform::Time::FixedStep));
        bulletNs +=
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
        world.removeAction(&vehicle);
        return true;
    };
    bool engineFirst = true;
    for (auto _ : state) {
        race.engine.frame(1.0 / 60);
        if (engineFirst)
            engineNs += timedEngineStep(race.engine, *physics);
        if (!bulletStep()) {
            state.SkipWithError("the player's car has no Bullet vehicle");
            return;
        }
        if (!engineFirst)
            engineNs += timedEngineStep(race.engine, *physics);
        engineFirst = !engineFirst;
        if (!race.restartWhenOver()) {
            state.SkipWithError("the race does not restart");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["engine_us"] = engineNs / n / 1000;
    state.counters["bullet_us"] = bulletNs / n / 1000;
    state.counters["ratio"] = bulletNs > 0 ? engineNs / bulletNs : 0;
}
BENCHMARK(BM_RaceStepVsBullet)
    ->Arg(1)
    ->Arg(14)
    ->Iterations(1200)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

static void BM_WholeProcessLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = freshDataDir();
        runGame({"--headless", "--data-dir", dir, "--script", "-"},
                "pref set Mode \"CareerMode\"\npref set Level " + std::to_string(level) +
                    "\npref set Vehicle 1\npref set Tutorial 1\nquit\n");
        state.ResumeTiming();
        const std::string out =
            runGame({"--headless", "--data-dir", dir, "--scene", sceneOf(level), "--script", "-"},
                    "wait 0.3\nbot on\nuntil scene \"Game Over\" 400\nquit\n");
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        if (out.empty()) {
            state.SkipWithError("the level does not reach the result screen");
            return;
        }
        simulated += lastEventTime(out);
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeProcessLevel)
    ->Arg(1)
    ->Arg(14)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_HeadlessStart(benchmark::State& state) {
    const std::string dir = freshDataDir();
    for (auto _ : state)
        if (runGame({"--headless", "--data-dir", dir, "--script", "-"}, "quit\n").empty()) {
            state.SkipWithError("the game does not start");
            break;
        }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessStart)
    ->Iterations(3)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

namespace {

// "Carrier Mode" with its prop groups `fold` times over: the copies of each prop are shifted by
// whole multiples of 37 m across and along, so they spread over the map instead of stacking.
std::unique_ptr<platform::SceneCatalog> foldedProps(int fold) {
    std::ifstream in(platform::SceneCatalog::defaultFolder() + "/carrier-mode.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str());
    const std::vector<std::string> groups = {"Fence",  "Rocks", "Trees",  "Orchard",
                                             "Forest", "Reeds", "Stones", "CanyonWalls"};
    for (auto& o : scene["objects"]) {
        if (std::find(groups.begin(), groups.end(), o.value("name", "")) == groups.end())
            continue;
        nlohmann::json children = o["children"];
        for (int k = 1; k < fold; ++k)
            for (nlohmann::json child : children) {
                child["name"] = child.value("name", "") + "~" + std::to_string(k);
                auto& p = child["position"];
                if (p.is_array() && p.size() == 3) {
                    p[0] = p[0].get<double>() + 37.0 * ((k % 3) - 1);
                    p[2] = p[2].get<double>() + 37.0 * ((k / 3) - 1);
                }
                o["children"].push_back(std::move(child));
            }
    }
    return platform::SceneCatalog::fromTexts({{"Carrier Mode", scene.dump()}});
}

}  // namespace

static void BM_LoadRaceScene(benchmark::State& state) {
    Race race(1, foldedProps(int(state.range(0))));
    for (auto _ : state)
        if (!race.engine.loadSceneNow("Carrier Mode")) {
            state.SkipWithError("the scene does not load");
            return;
        }
}
BENCHMARK(BM_LoadRaceScene)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(5)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

static void BM_RaceStepProps(benchmark::State& state) {
    Race race(1, foldedProps(int(state.range(0))));
    if (!race.start()) {
        state.SkipWithError("the race does not start");
        return;
    }
    auto* physics = platform::PhysicsWorld::of(race.engine);
    double engineNs = 0;
    for (auto _ : state) {
        race.engine.frame(1.0 / 60);
        engineNs += timedEngineStep(race.engine, *physics);
    }
    state.counters["engine_us"] = engineNs / double(state.iterations()) / 1000;
    state.counters["colliders"] = physics->colliderCount();
}
BENCHMARK(BM_RaceStepProps)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    platform::log::setStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
