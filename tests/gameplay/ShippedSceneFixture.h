// The game's own scene files with every service installed and the preferences a menu would have
// left, for tests of what the shipped scenes hold and do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "gameplay/HudCameraScript.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

class ShippedSceneTest : public ::testing::Test {
public:
    void SetUp() override {
        engine = makeEngine();
        engine->setCatalog(
            std::make_unique<platform::SceneCatalog>(platform::SceneCatalog::defaultFolder()));
        installServices(*engine, hooks, true);
    }
    // Loads `scene` now, with the tutorial seen, and runs `frames` frames.
    void load(const char* scene, const char* mode = "CareerMode", int level = 1, int frames = 2,
              int vehicle = 1) {
        engine->prefs().setString("Mode", mode);
        engine->prefs().setInt("Level", level);
        engine->prefs().setInt("Vehicle", vehicle);
        engine->prefs().setInt("Tutorial", 1);
        ASSERT_TRUE(engine->loadSceneNow(scene));
        runFrames(*engine, frames);
        car = HudCameraScript::instance ? HudCameraScript::instance->playerCar() : nullptr;
    }
    // The runner's `enter TAG NAME` on the player's vehicle, and the frames that see it.
    void enter(const std::string& tag, const std::string& name = "") {
        ASSERT_NE(car, nullptr);
        std::string why;
        ASSERT_TRUE(hooks.enter(*car, tag, name, why)) << why;
        runFrames(*engine, 3);
    }

    platform::LogCapture quiet;
    std::unique_ptr<platform::Engine> engine;
    RunnerHooks hooks;
    platform::GameObject* car = nullptr;
};

}  // namespace mudlark::testing
