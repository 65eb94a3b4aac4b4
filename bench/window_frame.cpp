// The window backend's costs under software OpenGL (Mesa llvmpipe) at 1280x720:
//   BM_RaceFrame/0..2   one whole frame of a career race (events, engine frame with physics,
//                       drawing, swap) at quality Low, Medium, High, the driving bot at the wheel
//                       from the start. Budget: at most 12 ms at Medium, under 30 ms at High.
//                       Counters all_threads_ms (every thread's processor time a frame, the
//                       software renderer's included) and resident_mb (at the end, with what
//                       this process's earlier runs left behind).
//   BM_RaceResident/High, /LowMediumHigh  resident memory of one fresh process racing at High
//                       for 4 s, alone or after 2 s each at Low and Medium (switched in the same
//                       window), or restarted once (its scene loaded again, the old one still
//                       there while the new one is built): resident_mb at the end and peak_mb
//                       (the most it ever held). Budget: under 200 MB resident.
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
using mudlark::bench::readToEnd;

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

// A figure of /proc/self/status in megabytes: "VmRSS:" resident now, "VmHWM:" the most ever.
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + field.size()) / 1024.0;
    return 0;
}

GameSession session(const std::string& dataDir) {
    CommandLine line;
    line.dataDir = dataDir;
    return createGameSession(line, false);
}

// A career race in a 1280x720 window at a quality level, on a fixed frame time, the driving bot
// at the wheel once the race has started.
struct Race {
    std::string dir = freshDataDir();
    GameSession game = session(dir);
    std::unique_ptr<WindowSession> window;
    std::string scene;
    std::string error;

    explicit Race(int quality) {
        if (!game.engine) {
            error = game.error;
            return;
        }
        Engine& engine = *game.engine;
        PreferenceStore& prefs = engine.prefs();
        prefs.setString("Mode", "CareerMode");
        prefs.setInt("Level", 1);
        prefs.setInt("Vehicle", 1);
        prefs.setInt("Vehicle1", 1);
        prefs.setInt("Tutorial", 1);
        scene = engine.catalog().has("Carrier Mode") ? "Carrier Mode" : "Engine Physics";
        if (!engine.loadSceneNow(scene)) {
            error = "the race scene does not load";
            return;
        }
        engine.app().setQualityLevel(quality);
        WindowOptions options;
        options.width = 1280;
        options.height = 720;
        window = std::make_unique<WindowSession>(engine, options);
        if (!window->open(error)) {
            window.reset();
            return;
        }
        window->setFixedFrameTime(1.0 / 60.0);
        drive();
    }
    // Loads the race's scene again and drives off.
    bool restart() {
        if (!game.engine->loadSceneNow(scene))
            return false;
        drive();
        return true;
    }
    void drive() {
        frames(12);  // the controls and the clock are released 0.1 s in
        GameObject* car =
            HudCameraScript::instance ? HudCameraScript::instance->playerCar() : nullptr;
        if (auto* bot = car ? car->getComponent<DrivingBot>() : nullptr)
            bot->setEnabled(true);
        else
            window->pushKey("Up", true);
    }
    ~Race() {
        window.reset();
        game.engine.reset();
        std::filesystem::remove_all(dir);
    }
    bool ready() const { return window != nullptr; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            window->step();
    }
};

void BM_RaceFrame(benchmark::State& state) {
    prepareDisplay();
    log::setStderrEnabled(false);
    Race race(int(state.range(0)));
    if (!race.ready()) {
        state.SkipWithError(race.error.c_str());
        return;
    }
    race.frames(60);
    // Every thread's processor time, the software renderer's included: on a busy machine a truer
    // measure of the work than the wall clock.
    const double cpu0 = processSeconds();
    for (auto _ : state)
        race.window->step();
    state.counters["all_threads_ms"] =
        benchmark::Counter((processSeconds() - cpu0) * 1000.0 / double(state.iterations()));
    state.counters["resident_mb"] = statusMegabytes("VmRSS:");
    state.SetLabel(race.scene + ", " + AppServices::qualityName(int(state.range(0))));
}
BENCHMARK(BM_RaceFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(150)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// The child's side of BM_RaceResident: the race at each quality level of `levels` in turn (as a
// player switches them in the settings; "r" restarts the race, loading its scene again), then
// the resident and peak megabytes on stdout.
int raceResidentChild(const std::string& levels) {
    log::setStderrEnabled(false);
    Race race(levels.empty() ? 2 : levels[0] - '0');
    if (!race.ready()) {
        std::printf("error %s\n", race.error.c_str());
        return 1;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == 'r') {
            if (!race.restart()) {
                std::printf("error the race does not restart\n");
                return 1;
            }
            continue;
        }
        race.game.engine->app().setQualityLevel(levels[i] - '0');
        race.frames(i + 1 == levels.size() ? 240 : 120);
    }
    std::printf("%.1f %.1f\n", statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
    return 0;
}

// Resident memory of a whole fresh process racing at High, alone or after Low and Medium: each
// iteration is a child process of its own, so no earlier run's memory is counted.
void BM_RaceResident(benchmark::State& state, const char* levels) {
    prepareDisplay();
    const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    double resident = 0, peak = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(exe.c_str(), exe.c_str(), "--race-resident", levels, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        const std::string text = readToEnd(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (std::sscanf(text.c_str(), "%lf %lf", &resident, &peak) != 2) {
            state.SkipWithError(("the race process reports no figures: " + text).c_str());
            return;
        }
    }
    state.counters["resident_mb"] = resident;
    state.counters["peak_mb"] = peak;
}
BENCHMARK_CAPTURE(BM_RaceResident, High, "2")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RaceResident, LowMediumHigh, "012")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RaceResident, HighRestarted, "2r2")
    ->UseManualTime()
    ->Iterations(1)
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
    if (argc == 3 && std::string(argv[1]) == "--race-resident")
        return raceResidentChild(argv[2]);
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
