/*
 * Drives the engine under test in two ways. In process, an engine is built over scene texts held
 * in memory and stepped in fixed 1/60 s frames. Out of process, the mudlark binary runs as a child
 * whose three standard streams are files in a temporary directory, read back once it has ended.
 */
#include "support/TestEngine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/GameRegistry.h"
#include "platform/scene/SceneLoader.h"

namespace mudlark::testing {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // create_directory returns false for a name already taken, so the loop draws another
        // number and no two live objects share a directory.
        auto p = base / ("mudlark-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::unique_ptr<platform::Engine> makeEngine(std::map<std::string, std::string> scenes) {
    registerAllComponents();
    auto engine = std::make_unique<platform::Engine>();
    engine->setCatalog(platform::SceneCatalog::fromTexts(std::move(scenes)));
    return engine;
}

void runFrames(platform::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i)
        engine.frame(1.0 / 60.0);
}

void runSeconds(platform::Engine& engine, double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.33 s gives 19.8 + 0.5, cut to 20 frames.
    runFrames(engine, int(seconds * 60.0 + 0.5));
}

std::string mudlarkExe() {
    if (const char* e = std::getenv("MUDLARK_EXE"); e && *e)
        return e;
    return std::string(MUDLARK_BINARY_DIR) + "/mudlark";
}

RunResult runMudlark(const std::vector<std::string>& args, const std::string& stdinText) {
    TempDir io;
    std::string inPath = io.path() + "/in", outPath = io.path() + "/out",
                errPath = io.path() + "/err";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // child opens it.
    std::ofstream(inPath) << stdinText;
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> all{mudlarkExe()};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers refer into `all`, which must not change before execv.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!freopen(inPath.c_str(), "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr))
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // Death by signal maps to 128 plus its number, so signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

RunResult storePreferences(const TempDir& dir, const std::string& prefLines) {
    // `prefLines` must end in a newline, or `quit` would join its last line.
    return runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Engine Basics", "--script", "-"},
        prefLines + "quit\n");
}

}  // namespace mudlark::testing
