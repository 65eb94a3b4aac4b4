// The driving bot on the test scene's route: the boulder and the heap of stones drop onto the
// road ahead of it, and it drives round both without touching either and finishes the level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/GameSetup.h"
#include "gameplay/HudCameraScript.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/DrivingBot.h"
#include "support/TestEngine.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;

// Remembers, in a set the test owns (the component goes with its scene), every object its own
// object's collisions began with.
class Contacts : public platform::Component {
public:
    std::set<std::string>* names = nullptr;
    void onCollisionEnter(const platform::Collision& c) override {
        if (c.gameObject && names)
            names->insert(c.gameObject->name());
    }
};

TEST(HurdlesBot, DrivesRoundTheDroppedBoulderAndStonesWithoutTouchingThem) {
    platform::LogCapture log;
    auto engine = makeEngine();
    engine->setCatalog(
        std::make_unique<platform::SceneCatalog>(platform::SceneCatalog::defaultFolder()));
    RunnerHooks hooks;
    installServices(*engine, hooks, true);
    auto& prefs = engine->prefs();
    prefs.setString("Mode", "CareerMode");
    prefs.setInt("Level", 1);
    prefs.setInt("Vehicle", 1);
    prefs.setInt("Tutorial", 1);
    ASSERT_TRUE(engine->loadSceneNow("Engine Hurdles"));
    runSeconds(*engine, 0.3);
    GameObject* car = HudCameraScript::instance->playerCar();
    ASSERT_NE(car, nullptr);
    std::set<std::string> touched;
    car->addComponent<Contacts>()->names = &touched;
    car->getComponent<platform::DrivingBot>()->setEnabled(true);

    std::vector<GameObject*> hurdles;
    for (int frame = 0; frame < 120 * 60 && engine->activeSceneName() == "Engine Hurdles";
         ++frame) {
        engine->frame(1.0 / 60.0);
        if (hurdles.empty())
            for (auto& root : engine->roots())
                if ((root->name() == "Boulder" || root->name() == "Stones") &&
                    root->activeInHierarchy())
                    hurdles.push_back(root.get());
        if (hurdles.size() == 1 && engine->roots().back()->name() == "Stones")
            hurdles.push_back(engine->roots().back().get());
        if (frame == 20 * 60) {
            // By now both lie where they fell: on the road, in the bot's way.
            ASSERT_EQ(hurdles.size(), 2u);
            for (GameObject* h : hurdles)
                EXPECT_LT(std::fabs(h->transform().position().x), 2.f) << h->name();
        }
    }
    EXPECT_EQ(prefs.getString("GameOver"), "LevelComplete");
    EXPECT_FALSE(touched.count("Boulder"));
    EXPECT_FALSE(touched.count("Stones"));
    EXPECT_TRUE(log.contains("DrivingBot: steering round /Boulder"));
    EXPECT_TRUE(log.contains("DrivingBot: steering round /Stones"));
}

}  // namespace
}  // namespace mudlark::testing
