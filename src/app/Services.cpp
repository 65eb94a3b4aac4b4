// The engine services the game runs with, and the runner's hooks into them.
#include "app/GameSetup.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>

#include "platform/ads/AdMediation.h"
#include "platform/app/AppServices.h"
#include "platform/app/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/net/HttpService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/DrivingBot.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark {

namespace {

// Gives the memory a scene switch freed (the old scene, the new one's file and its parse, the
// renderer's staging copies of uploaded meshes) back to the system a few frames after the
// switch, once the new scene's first frames have been drawn. The allocator would otherwise keep
// it for the rest of the run.
class TrimAfterSceneLoad final : public platform::EngineService {
public:
    // A second load during the countdown starts it again at 3, so the trim follows the last of
    // several quick switches.
    void onSceneLoaded() override { framesLeft_ = 3; }
    void onFrameEnd() override {
        // The first test stops the counter at zero, so the trim runs once per load and not at each
        // later frame end.
        if (framesLeft_ > 0 && --framesLeft_ == 0) {
#if defined(__GLIBC__)
            // The call exists only in glibc; elsewhere the countdown runs out with no effect. The
            // 0 asks for no spare memory to be kept at the top of the heap.
            malloc_trim(0);
#endif
        }
    }

private:
    int framesLeft_ = 0;
};

}  // namespace

// Creates each service, hands it to the engine, and sets the hooks that reach it. The hooks hold
// plain references to the engine and its services, so none may be called once the engine is gone.
// A service that needs another must be added after it.
void installServices(platform::Engine& engine, RunnerHooks& hooks, bool headless) {
    auto& http = engine.addService(std::make_unique<platform::HttpService>(
        platform::HttpService::limitsFrom(engine.app().settings())));
    // Headless time is virtual, so without waiting, the number of frames that pass during a
    // download would depend on the machine and the network.
    http.setWaitForDownloads(headless);
    hooks.net = [&http](bool online) { http.setOnline(online); };

    using namespace platform;
    auto& physics = engine.addService(std::make_unique<PhysicsWorld>(engine));
    // Only moves the vehicle to the centre of the matching trigger; no trigger callback is called
    // from here. `why` is written only on failure, as in the other hooks.
    hooks.enter = [&physics](GameObject& vehicle, const std::string& tag, const std::string& name,
                             std::string& why) {
        auto centre = physics.triggerCentre(tag, name);
        if (!centre) {
            why = "no active trigger volume tagged '" + tag + "'" +
                  (name.empty() ? std::string() : " named '" + name + "'");
            return false;
        }
        physics.teleport(vehicle, *centre);
        return true;
    };
    // The vehicle stays where it is: the collision is reported to the physics as begun, without
    // the two having to touch.
    hooks.collide = [&engine, &physics](GameObject& vehicle, const std::string& tag,
                                        std::string& why) {
        GameObject* other = engine.findWithTag(tag);
        if (!other) {
            why = "no active object tagged '" + tag + "'";
            return false;
        }
        if (!physics.simulateCollisionBegin(vehicle, *other)) {
            why = "the vehicle or " + other->path() + " has no collider";
            return false;
        }
        return true;
    };
    // Switches the bot of one vehicle on or off, looking for it in the whole scene because a bot
    // may sit on another object than the vehicle it drives.
    hooks.bot = [&engine](GameObject& vehicle, bool on, std::string& why) {
        DrivingBot* bot = nullptr;
        auto* controller = vehicle.getComponent<VehicleController>();
        engine.forEachObject([&](GameObject& o) {
            for (auto* b : o.getComponents<DrivingBot>()) {
                // forEachObject() is not stopped early, so once a bot is found the remaining
                // objects return here and the first match is kept.
                if (bot)
                    return;
                // A bot that names a vehicle belongs to that one, wherever it sits. A bot that
                // names none belongs to the object it is on.
                bool mine = b->vehicle ? b->vehicle.get() == controller : &o == &vehicle;
                if (mine)
                    bot = b;
            }
        });
        if (!bot) {
            // Switching off a bot that does not exist is already done, so it succeeds and adds
            // nothing.
            if (!on)
                return true;
            // A vehicle with no bot of its own gets one; the race gives it the level's route.
            bot = vehicle.addComponent<DrivingBot>();
            bot->vehicle = controller;
            if (!bot->routePoints().empty())
                return true;
            why = "the player's vehicle " + vehicle.path() + " has no route to drive";
            // The new component stays on the vehicle but is disabled, and the line that asked for
            // it fails.
            bot->setEnabled(false);
            return false;
        }
        bot->setEnabled(on);
        return true;
    };
    auto& ui = engine.addService(std::make_unique<UiSystem>(engine));
    // Takes the UiSystem by reference, so it has to come after it.
    engine.addService(std::make_unique<UiFocus>(engine, ui));
    hooks.click = [&ui](GameObject& o, std::string& why) { return ui.click(o, why); };
    hooks.press = [&ui](GameObject& o, bool down, std::string& why) {
        return down ? ui.press(o, why) : ui.release(o, why);
    };
    engine.addService(std::make_unique<TweenSystem>(engine));
    auto& audio = engine.addService(std::make_unique<AudioSystem>(engine));
    // Reading the volume cannot fail, so the reason is left unnamed and unused.
    hooks.volume = [&audio](float& volume, std::string&) {
        volume = audio.listenerVolume();
        return true;
    };
    engine.addService(std::make_unique<TrimAfterSceneLoad>());
    auto& ads = engine.addService(std::make_unique<AdMediation>(engine));
    const std::string standIn = engine.app().settings().getString("ads.standIn", "test");
    // An unknown name changes nothing and is only warned about; a spelling mistake in the settings
    // does not stop the game from starting.
    if (auto fill = standInAdsFromName(standIn))
        ads.setStandIns(*fill);
    else
        log::warning("settings: [ads.standIn] '" + standIn +
                     "' is neither \"test\" nor \"off\"; the stand-in ads stay on");
    // Sets how rewarded ads will end and shows none itself, so a script gives this line before the
    // step that asks for the ad.
    hooks.adRewarded = [&ads](const std::string& name, std::string& why) {
        auto outcome = rewardedOutcomeFromName(name);
        if (!outcome) {
            why = "unknown rewarded outcome '" + name + "'";
            return false;
        }
        ads.setRewardedOutcome(*outcome);
        return true;
    };
    hooks.adInterstitial = [&ads](bool ready, std::string&) {
        ads.setInterstitialReady(ready);
        return true;
    };
}

}  // namespace mudlark
