// Builds a ready engine for the game: preferences in the data directory, settings, the scene
// catalog, every engine service, and the hooks the automation runner uses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "platform/core/Engine.h"

namespace mudlark {

// What the runner needs from services that live outside the core.
struct RunnerHooks {
    // Each returns false with `why` when it cannot be carried out.
    std::function<bool(platform::GameObject&, std::string& why)> click;
    std::function<bool(platform::GameObject&, bool down, std::string& why)> press;
    // `vehicle` is the player's vehicle of the scene.
    std::function<bool(platform::GameObject& vehicle, const std::string& tag,
                       const std::string& name, std::string& why)>
        enter;
    std::function<bool(platform::GameObject& vehicle, const std::string& tag, std::string& why)>
        collide;
    std::function<bool(platform::GameObject& vehicle, bool on, std::string& why)> bot;
    std::function<bool(const std::string& outcome, std::string& why)> adRewarded;
    std::function<bool(bool ready, std::string& why)> adInterstitial;
    std::function<void(bool online)> net;
    std::function<bool(float& volume, std::string& why)> volume;
    // Keys and focus through the window system; missing headless (they go to the engine).
    std::function<bool(platform::Key, bool down)> key;
    std::function<void(bool focused)> focus;
    // A picture of the window; missing headless.
    std::function<bool(const std::string& path, std::string& why)> screenshot;
};

struct GameSession {
    std::unique_ptr<platform::Engine> engine;
    RunnerHooks hooks;
    std::string error;  // why the game cannot start
    // A toast for the player about the start (saved progress that could not be read), shown
    // once the event stream and the window are up; empty when there is none.
    std::string startupToast;
};

inline constexpr const char* SavedProgressLostToast =
    "Saved progress could not be read; starting fresh";

GameSession createGameSession(const CommandLine& line, bool headless);

// Adds the engine services (physics, user interface, tweens, audio, downloads, ads) and fills
// the runner's hooks for them.
void installServices(platform::Engine& engine, RunnerHooks& hooks, bool headless);

// The player's vehicle of the active scene (in a race `HudCameraScript.Cars` entry "Vehicle" - 1,
// else the first vehicle), or null with `error` set.
platform::GameObject* findPlayerVehicle(platform::Engine& engine, std::string& error);

// The scene a run starts in.
inline constexpr const char* FirstScene = "Splash";

}  // namespace mudlark
