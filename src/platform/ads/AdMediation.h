// The ad-mediation package: interstitials, rewarded videos, banners, over stand-in networks.
//
// On a phone this is where a real mediation SDK plugs in (its networks, their order and their
// identifiers are its own configuration); everything the game relies on is this interface. Here
// two stand-in networks, "admob" and "engine", serve every request:
//   - every call is an `ad` event on the engine's stream (call, and where they apply network,
//     position, outcome), so a headless run shows what the game asked for;
//   - a rewarded video ends 5 s of real time after it is shown (the time scale does not hold it
//     up) and its callback runs then, at the start of a frame, with true when it was watched to
//     the end; the automation runner chooses how videos end (setRewardedOutcome) and whether an
//     interstitial is ready (setInterstitialReady);
//   - in a window the backend draws placeholders from the state queries below and closes them
//     early with closeInterstitial / closeRewarded (a rewarded video closed early is skipped);
//   - while an interstitial or a rewarded video is up it covers the game, as on a phone: the
//     engine's time is suspended and its input blocked (Time::setSuspended, Input::setBlocked)
//     from the next frame until the frame after it closes;
//   - with the stand-ins off (the build setting "ads.standIn": "off", for a desktop release)
//     the networks have no fill: no interstitial or rewarded video is ever ready and banners
//     stay hidden; every call is still an event.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"

namespace mudlark::platform {

enum class AdNetwork { AdMob, Engine };
enum class BannerPosition { Top, Bottom };
// The game always asks for the smart (full-width) banner.
enum class BannerSize { Smart };
// How the stand-in networks end the next rewarded videos; None: no video is ready anywhere.
enum class RewardedOutcome { Complete, Skip, None };
// Whether the stand-in networks fill requests: "test" placeholders, or "off" (no fill).
enum class StandInAds { Test, Off };

std::string_view adNetworkName(AdNetwork network);  // "admob", "engine"
std::optional<AdNetwork> adNetworkFromName(std::string_view name);
std::string_view bannerPositionName(BannerPosition position);   // "top", "bottom"
std::string_view rewardedOutcomeName(RewardedOutcome outcome);  // "complete", "skip", "none"
std::optional<RewardedOutcome> rewardedOutcomeFromName(std::string_view name);
std::optional<StandInAds> standInAdsFromName(std::string_view name);  // "test", "off"

class AdMediation : public EngineService {
public:
    // How long a stand-in video or interstitial stays up, in real seconds.
    static constexpr double ShowSeconds = 5.0;

    explicit AdMediation(Engine& engine) : engine_(engine) {}

    // Prepares the networks. A second call does nothing (and emits nothing).
    void initialise(const std::string& appKey);
    bool initialised() const { return initialised_; }
    const std::string& appKey() const { return appKey_; }

    // Shows a full-screen ad from a network of the package's choosing, if one is ready; nothing
    // happens (an event with outcome "none") when none is, or one is already up.
    void showInterstitial();
    bool isInterstitialReady() const;

    // Shows a rewarded video from `network`, or from the other network when that one has none
    // ready. `onClosed(true)` when it was watched to the end, false when skipped; when no video
    // is ready anywhere (or one is already up) nothing is shown and `onClosed(false)` runs at once.
    void showRewardedVideo(AdNetwork network, std::function<void(bool completed)> onClosed);

    void showBanner(BannerPosition position, BannerSize size = BannerSize::Smart);
    void hideBanner();

    // --- stand-in settings (the automation runner's `ad` lines, tests) ---
    void setRewardedOutcome(RewardedOutcome outcome) { outcome_ = outcome; }
    RewardedOutcome rewardedOutcome() const { return outcome_; }
    void setInterstitialReady(bool ready) { interstitialReady_ = ready; }
    // Whether one network has rewarded videos (both have by default); the other is asked then.
    void setRewardedAvailable(AdNetwork network, bool available);
    void setStandIns(StandInAds standIns) { standIns_ = standIns; }
    StandInAds standIns() const { return standIns_; }

    // --- state, for the window backend's placeholders ---
    bool bannerVisible() const { return bannerVisible_; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    bool interstitialShowing() const { return interstitialShowing_; }
    bool rewardedShowing() const { return rewardedShowing_; }
    bool fullScreenShowing() const { return interstitialShowing_ || rewardedShowing_; }
    // The network of the video on screen.
    AdNetwork rewardedNetwork() const { return rewardedNetwork_; }
    // Real seconds until the video on screen ends; 0 when there is none.
    double rewardedSecondsLeft() const;
    double interstitialSecondsLeft() const;
    void closeInterstitial();
    // Closes the video: skipped if it had not yet played to its end.
    void closeRewarded();

    void onFrameStart() override;

private:
    void emit(std::string_view call, std::optional<AdNetwork> network,
              std::optional<BannerPosition> position, std::optional<RewardedOutcome> outcome);
    void finishRewarded(bool completed);
    // Suspends the game's time and blocks its input exactly while a full-screen ad is up.
    void coverGame();
    void noteUninitialised(std::string_view call);

    Engine& engine_;
    bool initialised_ = false;
    bool warnedUninitialised_ = false;
    std::string appKey_;

    RewardedOutcome outcome_ = RewardedOutcome::Complete;
    StandInAds standIns_ = StandInAds::Test;
    bool interstitialReady_ = true;
    bool rewardedAvailable_[2] = {true, true};

    bool bannerVisible_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    bool interstitialShowing_ = false;
    double interstitialEndsAt_ = 0;
    bool rewardedShowing_ = false;
    AdNetwork rewardedNetwork_ = AdNetwork::AdMob;
    RewardedOutcome rewardedEnding_ = RewardedOutcome::Complete;
    double rewardedEndsAt_ = 0;
    std::function<void(bool)> rewardedCallback_;
};

}  // namespace mudlark::platform
