/*
 * Shows a rewarded video through the mediation service's AdMob network and has the free-cash
 * reward paid when it ends as completed. onStart fills the instance slot, picks the ad
 * identifiers, initialises mediation and then makes the first requests. ShowRewardBasedVideo
 * relies on the flag the last request left: with a video it plays it, without one it hands over to
 * the front AdsLoader.
 */
#include "ads/GoogleMobileAdsDemoScript.h"

#include "ads/AdIds.h"
#include "ads/AdSettingKeys.h"
#include "ads/AdsLoader.h"
#include "ads/OnRewardedComplete.h"
#include "platform/ads/AdMediation.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace mudlark {

using platform::AdMediation;

void GoogleMobileAdsDemoScript::onStart() {
    // A second copy still sets itself up this frame and is gone at the frame's end.
    if (instance)
        engine().destroy(gameObject());
    else
        instance = this;

    // The choice is made for the whole set: when an AdIds exists its fields are used as they are,
    // and an empty one is not filled from the settings.
    AdIds* ids = AdIds::_instance.get();
    const platform::Settings& settings = engine().app().settings();
    auto id = [&](std::string AdIds::*field, const char* key) {
        return ids ? ids->*field : settings.getString(key);
    };
    const std::string appId = id(&AdIds::AdmobAppId, adsettings::AdmobAppId);
    rewardedVideoId = id(&AdIds::AdmobRewardedVideoId, adsettings::AdmobRewardedVideoId);
    interstitialId = id(&AdIds::AdmobInterstitialId, adsettings::AdmobInterstitialId);

    if (AdMediation* m = engine().service<AdMediation>())
        m->initialise(appId);
    bannerCreated = true;
    RequestRewardBasedVideo();
    RequestInterstitial();
}

void GoogleMobileAdsDemoScript::RequestRewardBasedVideo() {
    AdMediation* m = engine().service<AdMediation>();
    // A missing service counts as nothing loaded, which sends ShowRewardBasedVideo to its
    // fallback.
    rewardBasedVideoLoaded = m && m->rewardedOutcome() != platform::RewardedOutcome::None;
}

void GoogleMobileAdsDemoScript::RequestInterstitial() {
    AdMediation* m = engine().service<AdMediation>();
    interstitialLoaded = m && m->isInterstitialReady();
}

void GoogleMobileAdsDemoScript::HandleRewardBasedVideoRewarded() {
    OnRewardedComplete::payThroughInstance();
}

void GoogleMobileAdsDemoScript::ShowRewardBasedVideo() {
    AdMediation* m = engine().service<AdMediation>();
    if (m && rewardBasedVideoLoaded) {
        // The callback holds a Ref because this component can be gone before the video ends; the
        // payment then goes straight to the static payer.
        m->showRewardedVideo(platform::AdNetwork::AdMob,
                             [self = platform::Ref<GoogleMobileAdsDemoScript>(this)](bool done) {
                                 if (!done)
                                     return;
                                 if (GoogleMobileAdsDemoScript* s = self.get())
                                     s->HandleRewardBasedVideoRewarded();
                                 else
                                     OnRewardedComplete::payThroughInstance();
                             });
        RequestRewardBasedVideo();
        return;
    }
    // The flag may turn true here, but this call still goes to the fallback; only a later one can
    // use it.
    RequestRewardBasedVideo();
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowOblix_RewardedVideo();
    platform::log::info(NotReadyMessage);
}

void GoogleMobileAdsDemoScript::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void GoogleMobileAdsDemoScript::visit(platform::Visitor& v) {
    v.privateField("bannerCreated", bannerCreated);
    v.privateField("rewardBasedVideoLoaded", rewardBasedVideoLoaded);
    v.privateField("interstitialLoaded", interstitialLoaded);
    v.operation("ShowRewardBasedVideo", [this] { ShowRewardBasedVideo(); });
}

}  // namespace mudlark
