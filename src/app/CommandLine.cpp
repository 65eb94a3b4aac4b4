/*
 * Turns the program's arguments into a CommandLine, supplies the help text and picks the data
 * directory. parseCommandLine walks the arguments once, left to right, fills a local CommandLine
 * and stops at the first bad one; rules that involve several options wait until the walk is over.
 * A result carries a line, an error or the help flag, and the other two stay unset. resolveDataDir
 * works on a line that has already been parsed.
 */
#include "app/CommandLine.h"

#include <cstdlib>

namespace mudlark {

// Kept in step with parseCommandLine by hand; the (3) after --load-frames repeats the default of
// CommandLine::loadFrames.
std::string usageText() {
    return "usage: mudlark [options]\n"
           "  (no mode)                play in a window\n"
           "  --headless               no window; a virtual clock at 60 frames a second\n"
           "  --demo                   headless: play from the splash through a race and back\n"
           "  --check-scenes           load and validate every scene file and its layout\n"
           "options:\n"
           "  --data-dir DIR           where preferences and cached files live\n"
           "  --settings FILE          settings merged over config/settings.json\n"
           "  --script FILE|-          the automation script (- reads stdin); in a window on\n"
           "                           real time, headless on the virtual clock\n"
           "  --bot                    the driving bot at the wheel in every race\n"
           "  --platform desktop|android\n"
           "  --seed N                 seed of the game's random numbers\n"
           "  --scene NAME             start at this scene instead of the splash\n"
           "  --load-frames N          headless: frames an asynchronous scene load takes (3)\n"
           "  --size WxH  --fullscreen  --screenshot-after S FILE   window options\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine line;
    int modes = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i onto it, so the loop's own ++i then
        // steps past both. An empty string counts as missing, but leading dashes are not looked
        // at: "--scene --bot" names a scene "--bot". The reference a still names the option after
        // i has moved.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = "mudlark: " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            line.mode = CommandLine::Mode::Headless;
            ++modes;
        } else if (a == "--demo") {
            line.mode = CommandLine::Mode::Demo;
            ++modes;
        } else if (a == "--check-scenes") {
            line.mode = CommandLine::Mode::CheckScenes;
            ++modes;
        } else if (a == "--help" || a == "-h") {
            // Help wins over whatever follows it, which is not even checked, while a bad argument
            // before it has already returned its error.
            r.help = true;
            return r;
        } else if (a == "--data-dir") {
            if (!value(line.dataDir))
                return r;
        } else if (a == "--settings") {
            if (!value(line.settingsFile))
                return r;
        } else if (a == "--script") {
            if (!value(line.scriptFile))
                return r;
        } else if (a == "--scene") {
            if (!value(line.scene))
                return r;
        } else if (a == "--platform") {
            if (!value(line.platform))
                return r;
            // Checked here because createGameSession takes every name but "android" as desktop, so
            // a misspelt platform would run unnoticed.
            if (line.platform != "desktop" && line.platform != "android") {
                r.error =
                    "mudlark: --platform must be desktop or android, not '" + line.platform + "'";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v))
                return r;
            char* end = nullptr;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps, so "-1" would become a huge seed without
            // the first test. A non-zero *end means text was left over, as in "12x".
            if (v[0] == '-' || !end || *end) {
                r.error = "mudlark: --seed needs a whole number, not '" + v + "'";
                return r;
            }
            line.seed = n;
        } else if (a == "--load-frames") {
            if (!value(v))
                return r;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // The range is tested on the long, before it is narrowed to int below.
            if (!end || *end || n < 1 || n > 1000) {
                r.error = "mudlark: --load-frames needs a number from 1 to 1000, not '" + v + "'";
                return r;
            }
            line.loadFrames = int(n);
        } else if (a == "--size") {
            if (!value(v))
                return r;
            int w = 0, h = 0;
            char x = 0;
            // All three conversions must succeed: "1280x720" gives 1280, 'x' and 720, while
            // "1280x" gives only two and "1280*720" has the wrong separator.
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 ||
                w > 16384 || h > 16384) {
                r.error = "mudlark: --size needs WIDTHxHEIGHT, such as 1280x720, not '" + v + "'";
                return r;
            }
            line.width = w;
            line.height = h;
        } else if (a == "--bot") {
            line.bot = true;
        } else if (a == "--fullscreen") {
            line.fullscreen = true;
        } else if (a == "--screenshot-after") {
            if (!value(v))
                return r;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (!end || *end || s < 0) {
                r.error = "mudlark: --screenshot-after needs seconds and a file";
                return r;
            }
            line.screenshotAfter = s;
            // This option takes two values, so a second call consumes the file name after the
            // seconds.
            if (!value(line.screenshotFile))
                return r;
        } else {
            r.error = "mudlark: unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    if (modes > 1) {
        r.error = "mudlark: choose one of --headless, --demo and --check-scenes";
        return r;
    }
    // Tested after the loop because --script may stand before the mode option it conflicts with.
    if (!line.scriptFile.empty() && line.mode != CommandLine::Mode::Headless &&
        line.mode != CommandLine::Mode::Window) {
        r.error =
            "mudlark: --script runs headless or in a window, not with --demo or --check-scenes";
        return r;
    }
    // Set only here, so each early return above leaves the line empty.
    r.line = line;
    return r;
}

// A directory given by --data-dir is used as it stands; the environment's directories get a
// mudlark folder added, so XDG_DATA_HOME=/data gives /data/mudlark. A variable that is set but
// empty counts as unset. The last resort is relative to the working directory.
std::string resolveDataDir(const CommandLine& line) {
    if (!line.dataDir.empty())
        return line.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/mudlark";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mudlark";
    return ".mudlark";
}

}  // namespace mudlark
