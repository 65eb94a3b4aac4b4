// The ad front: every ad placement of the game, banners and the free-cash request.
//
// Screens call one operation per placement; the ad front decides what to show and asks the
// ad-mediation package. Created once, in the first scene that holds it, it survives scene
// changes; later copies remove themselves. Placement counters alternate per placement and
// start at 0 on every run.
#pragma once

#include <functional>

#include "platform/ads/AdMediation.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace mudlark {

class AdsLoader : public platform::Component {
public:
    static inline platform::Ref<AdsLoader> instance;

    int mainMenuCounter = 0;
    int pauseCounter = 0;
    int pauseRestartCounter = 0;
    int pauseHomeCounter = 0;
    int GOhomeCounter = 0;
    int GONextCounter = 0;
    int GOrestartCounter = 0;

    // The live ad front, or null (and a log line) when there is none.
    static AdsLoader* front();

    void ShowAdmob_Onnly();
    // On a phone asks for an interstitial; elsewhere does nothing.
    void ShowOblix_VideoAd();
    void ShowAdmob_Rewarded();
    // On a phone asks the engine maker's network for a rewarded video; elsewhere does nothing.
    void ShowOblix_RewardedVideo();
    // Pays a pending reward when the video was watched to the end.
    void OnRewardedVideoComplete(bool completed);
    // Marks free cash as pending and shows an AdMob rewarded video.
    void FreeCash();

    // Interstitial placements.
    void MainMenu_Ads();
    void PauseMenuAds();
    void Pause_HomeAds();
    void GameOver_HomeAds();
    void GameOver_NextAds();
    // Restart placements: always a rewarded video.
    void Pause_RestartAds();
    void GameOver_RestartAds();

    void ShowBanner();
    void ShowBanner_Top();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_Bottom();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void HideBanner();
    void DestroyBanners();

    // The completion callback handed to the package with every rewarded video; safe to run
    // after the ad front has gone.
    static std::function<void(bool)> rewardedCallback();

    void onCreate() override;
    void onStart() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    bool onPhone();
    platform::AdMediation* mediation();
    void interstitialPlacement(int& counter);
    void restartPlacement(int& counter);
    void banner(platform::BannerPosition position);
};

}  // namespace mudlark
