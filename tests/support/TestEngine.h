// Shared fixtures: an engine over scenes held in memory, a temporary directory, and the path of
// the mudlark binary for end-to-end runs.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace mudlark::testing {

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Registers every component, then builds an engine whose catalog holds `scenes` (name -> JSON).
std::unique_ptr<platform::Engine> makeEngine(std::map<std::string, std::string> scenes = {});

// Runs `frames` frames of 1/60 s.
void runFrames(platform::Engine& engine, int frames);
void runSeconds(platform::Engine& engine, double seconds);

// The built mudlark executable (from MUDLARK_EXE, else the build folder).
std::string mudlarkExe();

struct RunResult {
    int status = -1;
    std::string out, err;
};
// Runs mudlark with `args` and `stdinText` on its standard input.
RunResult runMudlark(const std::vector<std::string>& args, const std::string& stdinText = "");
// Stores preferences in `dir` in a headless run of their own (`prefLines`: the runner's
// `pref set` lines), for a later run whose scene reads them when it starts.
RunResult storePreferences(const TempDir& dir, const std::string& prefLines);

}  // namespace mudlark::testing
