// The command line of mudlark: what to run and where its data lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mudlark {

struct CommandLine {
    enum class Mode { Window, Headless, Demo, CheckScenes };
    Mode mode = Mode::Window;
    std::string dataDir;       // empty: $XDG_DATA_HOME/mudlark, else ~/.local/share/mudlark
    std::string settingsFile;  // merged over config/settings.json
    std::string scriptFile;    // "-" reads the script from stdin
    std::string platform = "desktop";
    std::optional<unsigned long long> seed;
    std::string scene;
    bool bot = false;  // the driving bot at the wheel in every race
    int loadFrames = 3;
    // Window options.
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::optional<double> screenshotAfter;
    std::string screenshotFile;
};

struct ParseResult {
    std::optional<CommandLine> line;
    std::string error;  // set when the command line is bad
    bool help = false;
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
// The data directory a command line names, with the default filled in.
std::string resolveDataDir(const CommandLine& line);

}  // namespace mudlark
