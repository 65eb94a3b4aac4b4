// The desktop front end: a window with OpenGL drawing, mouse, keyboard, touch, gamepad and
// sound, running the engine's frame loop. No SDL or GL type appears here.
#pragma once

#include <optional>
#include <string>

namespace mudlark::platform {

class Engine;

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::optional<double> screenshotAfter;  // seconds; then write `screenshotFile` and quit
    std::string screenshotFile;
    std::string screenshotFolder;  // where F12 writes its pictures
};

// Whether a display is there to open a window on.
bool displayAvailable();

// Runs until the player quits; returns the process exit status.
int runWindowed(Engine& engine, const WindowOptions& options);

}  // namespace mudlark::platform
