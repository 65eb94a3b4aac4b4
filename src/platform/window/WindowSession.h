// One run of the game in a window: the SDL window and its GL context, the renderers, the
// devices and the sound, and the loop that drives the engine.
//
// Each step: the window system's events become engine input (pointer positions in canvas units,
// through the UI service's mapping), the engine runs one frame of the real time passed (which
// draws through the engine's draw hook: world, interface, overlays), then the picture is shown.
// The step waits out the rest of a 60 Hz frame when vsync does not. runWindowed() is
// open() + run(); tests drive step() themselves and push device events through the same queue a
// player's would arrive in. The context is OpenGL 3.3 core, else OpenGL ES 3.0 (ES first when
// the environment sets MUDLARK_GLES=1). No SDL or GL type appears here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pictures/Picture.h"
#include "platform/window/VehicleModel.h"
#include "platform/window/WindowApp.h"

namespace mudlark::platform {

class WindowSession {
public:
    WindowSession(Engine& engine, WindowOptions options);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Opens everything; false with a one-line reason when there is no window to be had. Sound,
    // multisampling and shadows that the machine lacks are dropped with a log line instead.
    bool open(std::string& error);
    // One turn of the loop; false once the window was closed or the game asked to quit.
    bool step();
    // Steps until the end; the process exit status.
    int run();

    // A fixed frame time for every step instead of the measured one, and no frame cap (tests
    // and benchmarks).
    void setFixedFrameTime(std::optional<double> seconds);

    // Device events pushed through the window system's queue, as a player would make them:
    // positions in window pixels (origin top left), keys by their SDL names ("Left", "A",
    // "Space", "Escape", "Return", "F12").
    void pushMouseButton(int x, int y, bool down);
    void pushMouseMove(int x, int y);
    void pushKey(std::string_view keyName, bool down);
    // The same for one of the game's keys (its usual key on a keyboard: Return for Enter,
    // Escape for Back); false for a gamepad's key, which no keyboard has.
    bool pushGameKey(Key key, bool down);
    // The window losing or winning the input focus, as the window system reports it.
    void pushFocus(bool focused);
    void pushQuit();

    // The picture on screen after the last step (rows from the top); empty before the first.
    Picture capture();
    // Writes capture() as a PNG; false (and a log line) when it cannot.
    bool saveScreenshot(const std::string& path);

    // The vehicles the last step drew.
    std::vector<window::DrawnVehicle> drawnVehicles() const;

    // The drawable size in pixels.
    int width() const;
    int height() const;
    // What the context is ("OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe").
    std::string describeContext() const;
    // Milliseconds from the start of open() to the end of the first drawn frame.
    double firstFrameMilliseconds() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace mudlark::platform
