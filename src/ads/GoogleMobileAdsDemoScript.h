// The direct AdMob component, placed next to the ad front: its own rewarded video with the ad
// front's engine-network video as the fallback.
//
// AdMob is reached through the ad-mediation package's AdMob network; whether AdMob "has a
// video loaded" is what the last request found. The identifiers come from AdIds (or the build
// settings when there is no AdIds).
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace mudlark {

class GoogleMobileAdsDemoScript : public platform::Component {
public:
    static inline platform::Ref<GoogleMobileAdsDemoScript> instance;

    static constexpr const char* NotReadyMessage = "Reward based video ad is not ready yet";

    // Shows the loaded AdMob video and requests the next; with none loaded, requests one and
    // falls back to AdsLoader.ShowOblix_RewardedVideo.
    void ShowRewardBasedVideo();

    void onStart() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void HandleRewardBasedVideoRewarded();

    // The bottom banner exists once created; it is never requested, so it never shows.
    bool bannerCreated = false;
    bool rewardBasedVideoLoaded = false;
    bool interstitialLoaded = false;
    std::string rewardedVideoId;
    std::string interstitialId;
};

}  // namespace mudlark
