// The window backend's costs under software OpenGL (Mesa llvmpipe) at 1280x720:
//   BM_RaceFrame/0..2   one whole frame of a career race (events, engine frame with physics,
//                       drawing, swap) at quality Low, Medium, High, the driving bot at the wheel
//                       from the start. Budget: at most 12 ms at Medium, under 30 ms at High.
//                       Counters all_threads_ms (every thread's processor time a frame, the
//                       software renderer's included) and resident_mb (at the end).
//   BM_StartToFirstFrame  one whole `mudlark` process from exec to its first frame on screen
//                       (the line it logs after the first swap). Budget: under 200 ms.
// Each runs several repetitions: read the median and the spread (stddev, min, max).
// Without a display the benchmark starts its own Xvfb (or draws offscreen through SDL).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/GameSetup.h"
#include "gameplay/HudCameraScript.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/DrivingBot.h"
#include "platform/window/WindowSession.h"
#include "support/BenchSupport.h"

using namespace mudlark;
using namespace mudlark::platform;

using mudlark::bench::freshDataDir;

namespace {

pid_t xvfb = -1;

void prepareDisplay() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (const char* d = std::getenv("DISPLAY"); d && *d)
        return;
    int fds[2];
    if (pipe(fds) == 0) {
        const std::string fd = std::to_string(fds[1]);
        xvfb = fork();
        if (xvfb == 0) {
            close(fds[0]);
            // The server goes when this process does, even when it crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) {
            setenv("DISPLAY", (":" + number).c_str(), 1);
            return;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

GameSession session(const std::string& dataDir) {
    CommandLine line;
    line.dataDir = dataDir;
    return createGameSession(line, false);
}

void BM_RaceFrame(benchmark::State& state) {
    prepareDisplay();
    log::setStderrEnabled(false);
    const std::string dir = freshDataDir();
    GameSession game = session(dir);
    if (!game.engine) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Engine& engine = *game.engine;
    PreferenceStore& prefs = engine.prefs();
    prefs.setString("Mode", "CareerMode");
    prefs.setInt("Level", 1);
    prefs.setInt("Vehicle", 1);
    prefs.setInt("Vehicle1", 1);
    prefs.setInt("Tutorial", 1);
    const char* scene = engine.catalog().has("Carrier Mode") ? "Carrier Mode" : "Engine Physics";
    if (!engine.loadSceneNow(scene)) {
        state.SkipWithError("the race scene does not load");
        return;
    }
    engine.app().setQualityLevel(int(state.range(0)));
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    WindowSession window(engine, options);
    std::string error;
    if (!window.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    window.setFixedFrameTime(1.0 / 60.0);
    for (int i = 0; i < 12; ++i)  // the controls and the clock are released 0.1 s in
        window.step();
    GameObject* car = HudCameraScript::instance ? HudCameraScript::instance->playerCar() : nullptr;
    if (auto* bot = car ? car->getComponent<DrivingBot>() : nullptr)
        bot->setEnabled(true);
    else
        window.pushKey("Up", true);
    for (int i = 0; i < 60; ++i)
        window.step();
    // Every thread's processor time, the software renderer's included: on a busy machine a truer
    // measure of the work than the wall clock.
    const double cpu0 = processSeconds();
    for (auto _ : state)
        window.step();
    state.counters["all_threads_ms"] =
        benchmark::Counter((processSeconds() - cpu0) * 1000.0 / double(state.iterations()));
    state.counters["resident_mb"] = residentMegabytes();
    state.SetLabel(std::string(scene) + ", " + AppServices::qualityName(int(state.range(0))));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(150)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    prepareDisplay();
    const std::string exe =
        std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/mudlark";
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = freshDataDir();
        int err[2];
        if (pipe(err) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(err[1], 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(err[0]);
            execl(exe.c_str(), exe.c_str(), "--data-dir", dir.c_str(), "--size", "1280x720",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(err[1]);
        std::string text;
        bool drawn = false;
        char buf[512];
        for (ssize_t n; !drawn && (n = read(err[0], buf, sizeof buf)) > 0;) {
            text.append(buf, size_t(n));
            drawn = text.find("window: first frame on screen") != std::string::npos;
        }
        const auto at = std::chrono::steady_clock::now();
        state.PauseTiming();
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(err[0]);
        std::filesystem::remove_all(dir);
        if (!drawn) {
            state.SkipWithError(("the game draws no frame: " + text).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(at - start).count());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        int status = 0;
        waitpid(xvfb, &status, 0);
    }
    return 0;
}
