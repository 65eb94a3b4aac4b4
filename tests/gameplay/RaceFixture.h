// A small driving scene for the race components' tests: the race controller with two
// vehicles, eight levels' start positions and parking spots, the HUD panels, the tutorial
// overlay with its controls and indicators, a loader, and stub scenes to leave for. Every
// service of the game is installed (physics, user interface, tweens, audio, ads); preferences
// are in memory, so each test starts from an empty store.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Value.h"
#include "platform/log/Log.h"

namespace mudlark::testing {

// The driving scene "Carrier Mode" (also registered under "Level 8"), with the scene's
// starting `mytime` and `earning`.
// `extraObjects` (a comma-separated list of scene objects) is added at the end of the scene.
std::string raceSceneJson(const std::string& name, float startTime = 77.f, int startEarning = 0,
                          const std::string& extraObjects = "");
// "Game Over" with the result screen and its panels; "Main Menu" is an empty stub.
std::string gameOverSceneJson();

class RaceTest : public ::testing::Test {
public:
    void SetUp() override;
    // Further objects for the driving scenes, for fixtures that add a level's content.
    virtual std::string extraSceneObjects() const { return ""; }

    // Loads `scene` now, after setting the preferences a menu would have left.
    void startRace(const std::string& mode = "CareerMode", int level = 1, int vehicle = 1,
                   int tutorialSeen = 1, const std::string& scene = "Carrier Mode");
    void frames(int n);
    void seconds(double s);
    // The player closes the interstitial or video that covers the screen, if one does (a video
    // closed early is skipped), and the game runs again from the next frame.
    void closeFullScreenAd();

    platform::Value get(const std::string& ref);
    void call(const std::string& ref);  // CLASS.OPERATION
    platform::GameObject* object(const std::string& path);
    int sceneSwitches(const std::string& name) const;
    // Puts the player's vehicle in the first active trigger with that tag (and name), as the
    // runner's `enter` does, and runs the physics step that sees it enter.
    void enter(const std::string& tag, const std::string& name = "");

    platform::LogCapture quiet;
    std::unique_ptr<platform::Engine> engine;
    RunnerHooks hooks;
    std::vector<std::string> scenesSeen;
    std::vector<std::pair<std::string, platform::Value>> prefWrites;
    std::vector<std::string> adCalls;
    std::vector<std::string> urls;
};

}  // namespace mudlark::testing
