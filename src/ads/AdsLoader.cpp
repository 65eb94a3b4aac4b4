/*
 * Turns the game's ad placements into requests to the engine's ad-mediation service. A placement
 * with a counter passes it to interstitialPlacement or restartPlacement, which makes the request
 * and advances the counter. Rewarded videos carry the callback from rewardedCallback, which leads
 * to OnRewardedComplete when the video was completed. The service is looked up for each request
 * through mediation(), so without it a request logs a warning and shows nothing. onCreate must
 * have claimed the static instance before front() can return it.
 */
#include "ads/AdsLoader.h"

#include "ads/OnRewardedComplete.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::AdNetwork;
using platform::BannerPosition;
using platform::BannerSize;

AdsLoader* AdsLoader::front() {
    AdsLoader* ads = instance.get();
    if (!ads)
        platform::log::warning("AdsLoader: no ad front in this run; the placement is skipped");
    return ads;
}

void AdsLoader::onCreate() {
    if (instance) {
        // The first ad front stays for the whole run.
        engine().destroy(gameObject());
        // Returning here keeps a duplicate from taking over instance and from initialising the
        // package a second time.
        return;
    }
    instance = this;
    // The counters live in this object, so keeping it across scene loads lets a placement go on
    // alternating from one scene to the next.
    engine().dontDestroyOnLoad(gameObject());
    // The package keeps the networks' identifiers in its own configuration.
    if (platform::AdMediation* m = mediation())
        m->initialise("");
}

// Overwrites counter values that came in through visit, so the first interstitial of a placement
// takes the else branch of interstitialPlacement.
void AdsLoader::onStart() {
    mainMenuCounter = 0;
    pauseCounter = 0;
    pauseRestartCounter = 0;
    pauseHomeCounter = 0;
    GOhomeCounter = 0;
    GONextCounter = 0;
    GOrestartCounter = 0;
    engine().app().setNeverSleep(true);
}

// The result can be null, so callers test it before use. It is not cached, so a service that is
// added later is picked up by the next request.
platform::AdMediation* AdsLoader::mediation() {
    platform::AdMediation* m = engine().service<platform::AdMediation>();
    if (!m)
        platform::log::warning("AdsLoader: the ad-mediation package is not installed");
    return m;
}

bool AdsLoader::onPhone() {
    return engine().app().platform() == platform::PlatformKind::Android;
}

void AdsLoader::ShowAdmob_Onnly() {
    if (platform::AdMediation* m = mediation())
        m->showInterstitial();
}

void AdsLoader::ShowOblix_VideoAd() {
    // This test comes before mediation(), so off Android the request is dropped without even a
    // warning.
    if (!onPhone())
        return;
    if (platform::AdMediation* m = mediation())
        m->showInterstitial();
}

// Captures a Ref and not a raw pointer, because the front may be destroyed while the video plays.
// In that case a completed video is still paid directly, and an abandoned one pays nothing on
// either path.
std::function<void(bool)> AdsLoader::rewardedCallback() {
    return [front = platform::Ref<AdsLoader>(instance)](bool completed) {
        if (AdsLoader* ads = front.get())
            ads->OnRewardedVideoComplete(completed);
        else if (completed)
            OnRewardedComplete::payThroughInstance();
    };
}

void AdsLoader::ShowAdmob_Rewarded() {
    if (platform::AdMediation* m = mediation())
        m->showRewardedVideo(AdNetwork::AdMob, rewardedCallback());
}

void AdsLoader::ShowOblix_RewardedVideo() {
    if (!onPhone())
        return;
    if (platform::AdMediation* m = mediation())
        m->showRewardedVideo(AdNetwork::Engine, rewardedCallback());
}

void AdsLoader::OnRewardedVideoComplete(bool completed) {
    if (completed)
        OnRewardedComplete::payThroughInstance();
}

void AdsLoader::FreeCash() {
    // Both preferences are written before the video is requested, so they are in place however
    // soon the completion callback runs.
    engine().prefs().setString(prefs::IsFreeCash, prefvalues::Yes);
    engine().prefs().setInt(prefs::FreeCash, prefvalues::Pending);
    ShowAdmob_Rewarded();
}

// Works on the caller's own field through the reference. From 0 the first call uses
// ShowAdmob_Onnly and leaves 1, the second uses ShowOblix_VideoAd and leaves 0. A value other than
// 1 takes the else branch, so a stray 5 becomes 1. The counter moves even when nothing is shown:
// off Android every second call is silent.
void AdsLoader::interstitialPlacement(int& counter) {
    if (counter == 1) {
        ShowOblix_VideoAd();
        counter = 0;
    } else {
        ShowAdmob_Onnly();
        counter = 1;
    }
}

void AdsLoader::restartPlacement(int& counter) {
    // Clears the Yes that an earlier FreeCash may have left, before this video's callback can run.
    engine().prefs().setString(prefs::IsFreeCash, prefvalues::No);
    // Both halves show the same video; the counter only keeps alternating.
    ShowAdmob_Rewarded();
    counter = counter == 1 ? 0 : 1;
}

void AdsLoader::MainMenu_Ads() {
    interstitialPlacement(mainMenuCounter);
}
void AdsLoader::PauseMenuAds() {
    interstitialPlacement(pauseCounter);
}
void AdsLoader::Pause_HomeAds() {
    interstitialPlacement(pauseHomeCounter);
}
void AdsLoader::GameOver_HomeAds() {
    interstitialPlacement(GOhomeCounter);
}
void AdsLoader::GameOver_NextAds() {
    interstitialPlacement(GONextCounter);
}
void AdsLoader::Pause_RestartAds() {
    restartPlacement(pauseRestartCounter);
}
void AdsLoader::GameOver_RestartAds() {
    restartPlacement(GOrestartCounter);
}

void AdsLoader::banner(BannerPosition position) {
    if (platform::AdMediation* m = mediation())
        m->showBanner(position, BannerSize::Smart);
}

// The package has a top and a bottom edge only; left and right variants share them.
void AdsLoader::ShowBanner() {
    banner(BannerPosition::Top);
}
void AdsLoader::ShowBanner_Top() {
    banner(BannerPosition::Top);
}
void AdsLoader::ShowBanner_TopLeft() {
    banner(BannerPosition::Top);
}
void AdsLoader::ShowBanner_TopRight() {
    banner(BannerPosition::Top);
}
void AdsLoader::ShowBanner_Bottom() {
    banner(BannerPosition::Bottom);
}
void AdsLoader::ShowBanner_BottomLeft() {
    banner(BannerPosition::Bottom);
}
void AdsLoader::ShowBanner_BottomRight() {
    banner(BannerPosition::Bottom);
}
// Makes no request, so a banner already on screen stays as it is.
void AdsLoader::ShowBanner_Center() {}

void AdsLoader::HideBanner() {
    if (platform::AdMediation* m = mediation())
        m->hideBanner();
}
// Same effect as HideBanner: the package gets no separate request to destroy a banner.
void AdsLoader::DestroyBanners() {
    HideBanner();
}

void AdsLoader::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

// Fields and operations are registered under literal names, so renaming a member does not change
// the name the visitor sees. The lambdas hold a raw this and must not be run after the component
// is gone.
void AdsLoader::visit(platform::Visitor& v) {
    v.field("mainMenuCounter", mainMenuCounter);
    v.field("pauseCounter", pauseCounter);
    v.field("pauseRestartCounter", pauseRestartCounter);
    v.field("pauseHomeCounter", pauseHomeCounter);
    v.field("GOhomeCounter", GOhomeCounter);
    v.field("GONextCounter", GONextCounter);
    v.field("GOrestartCounter", GOrestartCounter);
    v.operation("ShowAdmob_Onnly", [this] { ShowAdmob_Onnly(); });
    v.operation("ShowOblix_VideoAd", [this] { ShowOblix_VideoAd(); });
    v.operation("ShowAdmob_Rewarded", [this] { ShowAdmob_Rewarded(); });
    v.operation("ShowOblix_RewardedVideo", [this] { ShowOblix_RewardedVideo(); });
    // The operation takes an int, and every nonzero value counts as completed: 2 pays just as 1
    // does.
    v.operation("OnRewardedVideoComplete", std::function<void(int)>([this](int completed) {
                    OnRewardedVideoComplete(completed != 0);
                }));
    v.operation("FreeCash", [this] { FreeCash(); });
    v.operation("MainMenu_Ads", [this] { MainMenu_Ads(); });
    v.operation("PauseMenuAds", [this] { PauseMenuAds(); });
    v.operation("Pause_HomeAds", [this] { Pause_HomeAds(); });
    v.operation("GameOver_HomeAds", [this] { GameOver_HomeAds(); });
    v.operation("GameOver_NextAds", [this] { GameOver_NextAds(); });
    v.operation("Pause_RestartAds", [this] { Pause_RestartAds(); });
    v.operation("GameOver_RestartAds", [this] { GameOver_RestartAds(); });
    v.operation("ShowBanner", [this] { ShowBanner(); });
    v.operation("ShowBanner_Top", [this] { ShowBanner_Top(); });
    v.operation("ShowBanner_TopLeft", [this] { ShowBanner_TopLeft(); });
    v.operation("ShowBanner_TopRight", [this] { ShowBanner_TopRight(); });
    v.operation("ShowBanner_Bottom", [this] { ShowBanner_Bottom(); });
    v.operation("ShowBanner_BottomLeft", [this] { ShowBanner_BottomLeft(); });
    v.operation("ShowBanner_BottomRight", [this] { ShowBanner_BottomRight(); });
    v.operation("ShowBanner_Center", [this] { ShowBanner_Center(); });
    v.operation("HideBanner", [this] { HideBanner(); });
    v.operation("DestroyBanners", [this] { DestroyBanners(); });
}

}  // namespace mudlark
