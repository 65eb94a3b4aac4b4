// The window session's state, shared by its files: WindowApp.cpp (opening, the loop, drawing,
// screenshots, the app services' hooks) and WindowEvents.cpp (the window system's events as
// engine input). Internal to src/platform/window: it includes SDL.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/GlApi.h"
#include "platform/window/Overlays.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiRenderer.h"
#include "platform/window/WindowSession.h"

namespace mudlark::platform {

struct WindowSession::Impl {
    Engine& engine;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoUp = false, padsUp = false;
    window::GlApi gl;
    std::unique_ptr<window::SceneRenderer> scene;
    std::unique_ptr<window::UiRenderer> ui;
    window::Overlays overlays;
    window::AudioMixer* mixer = nullptr;  // owned by the audio service once installed
    struct Pad {
        SDL_GameController* controller = nullptr;
        GamepadMapper keys;
    };
    std::map<SDL_JoystickID, Pad> pads;
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
    // Which device sources hold each key down, so two of them pressing one key count once.
    std::array<std::set<int>, size_t(Key::Count)> holders;
    std::optional<double> fixedDt;
    uint64_t openedAt = 0, lastStep = 0;
    double runSeconds = 0;
    double firstFrameMs = -1;
    bool quit = false;
    bool screenshotRequested = false;
    bool screenshotAfterDone = false;
    std::vector<pid_t> children;
    int drawW = 0, drawH = 0;
    int savedQuality = -1;

    Impl(Engine& e, WindowOptions o) : engine(e), options(std::move(o)) {}

    double seconds(uint64_t from, uint64_t to) const {
        return double(to - from) / double(SDL_GetPerformanceFrequency());
    }

    bool createWindow(bool es, std::string& error);
    void installHooks();
    void pollEvents();
    void handle(const SDL_Event& e);
    void key(Key k, bool down, int source, InputDevice from = InputDevice::Keyboard);
    void focusChanged(bool focused);
    void pointer(PointerEvent::Kind kind, Vec2 windowPixels, int id);
    void padChanged(SDL_JoystickID id);
    void drawFrame();
    Picture readPixels();
    void openUrl(const std::string& url);
    void reapChildren();
    void updateDrawableSize();
    void feedVehicleSound();
    std::string qualityFile() const;
    void restoreQuality();
    void rememberQuality();
};

}  // namespace mudlark::platform
