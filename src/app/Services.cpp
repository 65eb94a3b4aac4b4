// The engine services the game runs with, and the runner's hooks into them.
#include "app/GameSetup.h"

#include <memory>

#include "platform/ads/AdMediation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/net/HttpService.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiSystem.h"

namespace mudlark {

void installServices(platform::Engine& engine, RunnerHooks& hooks, bool headless) {
    auto& http = engine.addService(std::make_unique<platform::HttpService>(
        platform::HttpService::limitsFrom(engine.app().settings())));
    http.setWaitForDownloads(headless);
    hooks.net = [&http](bool online) { http.setOnline(online); };

    using namespace platform;
    auto& ui = engine.addService(std::make_unique<UiSystem>(engine));
    hooks.click = [&ui](GameObject& o, std::string& why) { return ui.click(o, why); };
    hooks.press = [&ui](GameObject& o, bool down, std::string& why) {
        return down ? ui.press(o, why) : ui.release(o, why);
    };
    engine.addService(std::make_unique<TweenSystem>(engine));
    auto& audio = engine.addService(std::make_unique<AudioSystem>(engine));
    hooks.volume = [&audio](float& volume, std::string&) {
        volume = audio.listenerVolume();
        return true;
    };
    auto& ads = engine.addService(std::make_unique<AdMediation>(engine));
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
