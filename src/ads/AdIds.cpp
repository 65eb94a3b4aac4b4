/*
 * Fills the ad identifiers from the engine's build settings when the component is created and
 * exposes them to the visitor by name. The static _instance decides which copy lives: the first
 * one claims it, and a later one destroys its whole game object and returns before it reads a
 * setting.
 */
#include "ads/AdIds.h"

#include "ads/AdSettingKeys.h"
#include "platform/core/Engine.h"

namespace mudlark {

void AdIds::onCreate() {
    if (_instance) {
        engine().destroy(gameObject());
        return;
    }
    _instance = this;
    const platform::Settings& settings = engine().app().settings();
    auto read = [&](const char* key, std::string& field) {
        if (settings.has(key))
            field = settings.getString(key);
    };
    read(adsettings::AdmobAppId, AdmobAppId);
    read(adsettings::AdmobBannerId, AdmobBannerId);
    read(adsettings::AdmobInterstitialId, AdmobInterstitialId);
    read(adsettings::AdmobRewardedVideoId, AdmobRewardedVideoId);
    // The key and the field differ in name here: the value of ads.engineAdId ends up in OblixAdId.
    read(adsettings::EngineAdId, OblixAdId);
    read(adsettings::IronSourceId, ironSourceID);
}

void AdIds::visitClass(platform::Visitor& v) {
    v.classField("_instance", _instance);
}

void AdIds::visit(platform::Visitor& v) {
    v.field("AdmobAppId", AdmobAppId);
    v.field("AdmobBannerId", AdmobBannerId);
    v.field("AdmobInterstitialId", AdmobInterstitialId);
    v.field("AdmobRewardedVideoId", AdmobRewardedVideoId);
    v.field("OblixAdId", OblixAdId);
    v.field("ironSourceID", ironSourceID);
}

}  // namespace mudlark
