#include "platform/ads/AdMediation.h"

#include <algorithm>
#include <utility>

#include "platform/log/Log.h"

namespace mudlark::platform {

namespace {

// Frame times add up to a round number only to within a rounding error.
constexpr double TimeTolerance = 1e-6;

}  // namespace

std::string_view adNetworkName(AdNetwork network) {
    return network == AdNetwork::AdMob ? "admob" : "engine";
}

std::optional<AdNetwork> adNetworkFromName(std::string_view name) {
    if (name == "admob")
        return AdNetwork::AdMob;
    if (name == "engine")
        return AdNetwork::Engine;
    return std::nullopt;
}

std::string_view bannerPositionName(BannerPosition position) {
    return position == BannerPosition::Top ? "top" : "bottom";
}

std::string_view rewardedOutcomeName(RewardedOutcome outcome) {
    switch (outcome) {
        case RewardedOutcome::Complete:
            return "complete";
        case RewardedOutcome::Skip:
            return "skip";
        case RewardedOutcome::None:
            return "none";
    }
    return "none";
}

// Searches through rewardedOutcomeName, so the two directions cannot drift apart. The match is
// exact and case-sensitive; anything else gives nullopt.
std::optional<RewardedOutcome> rewardedOutcomeFromName(std::string_view name) {
    for (RewardedOutcome o :
         {RewardedOutcome::Complete, RewardedOutcome::Skip, RewardedOutcome::None})
        if (rewardedOutcomeName(o) == name)
            return o;
    return std::nullopt;
}

std::optional<StandInAds> standInAdsFromName(std::string_view name) {
    if (name == "test")
        return StandInAds::Test;
    if (name == "off")
        return StandInAds::Off;
    return std::nullopt;
}

// Absent optionals leave their field out of the event altogether, so a reader can tell "does not
// apply" from the outcome "none".
void AdMediation::emit(std::string_view call, std::optional<AdNetwork> network,
                       std::optional<BannerPosition> position,
                       std::optional<RewardedOutcome> outcome) {
    Events::Fields fields{{"call", Value(std::string(call))}};
    if (network)
        fields.emplace_back("network", Value(std::string(adNetworkName(*network))));
    if (position)
        fields.emplace_back("position", Value(std::string(bannerPositionName(*position))));
    if (outcome)
        fields.emplace_back("outcome", Value(std::string(rewardedOutcomeName(*outcome))));
    engine_.events().emit("ad", fields);
}

// Warns once per AdMediation, however many calls arrive early, and never refuses the call.
void AdMediation::noteUninitialised(std::string_view call) {
    if (initialised_ || warnedUninitialised_)
        return;
    warnedUninitialised_ = true;
    log::warning("ads: [" + std::string(call) +
                 "] asked before initialise; the stand-in networks serve it anyway");
}

void AdMediation::initialise(const std::string& appKey) {
    if (initialised_)
        return;
    initialised_ = true;
    appKey_ = appKey;
    emit("initialise", std::nullopt, std::nullopt, std::nullopt);
}

bool AdMediation::isInterstitialReady() const {
    return standIns_ == StandInAds::Test && interstitialReady_ && !interstitialShowing_;
}

void AdMediation::showInterstitial() {
    noteUninitialised("show-interstitial");
    if (!isInterstitialReady()) {
        emit("show-interstitial", std::nullopt, std::nullopt, RewardedOutcome::None);
        return;
    }
    interstitialShowing_ = true;
    // The end is set on the real clock because game time is suspended while the ad is up.
    interstitialEndsAt_ = engine_.time().realTime() + ShowSeconds;
    coverGame();
    emit("show-interstitial", AdNetwork::AdMob, std::nullopt, std::nullopt);
}

void AdMediation::setRewardedAvailable(AdNetwork network, bool available) {
    // The enum value is the array index: AdMob 0, Engine 1. Another network needs a larger array
    // as well as a new fallback rule in showRewardedVideo.
    rewardedAvailable_[int(network)] = available;
}

void AdMediation::showRewardedVideo(AdNetwork network, std::function<void(bool)> onClosed) {
    noteUninitialised("show-rewarded");
    const AdNetwork other = network == AdNetwork::AdMob ? AdNetwork::Engine : AdNetwork::AdMob;
    std::optional<AdNetwork> chosen;
    // An outcome of None rules out both networks. Otherwise the requested one is tried first: with
    // AdMob asked for and only Engine available, Engine plays and is the network named in the
    // event. A refusal names the network that was asked for.
    if (standIns_ == StandInAds::Test && outcome_ != RewardedOutcome::None && !rewardedShowing_) {
        if (rewardedAvailable_[int(network)])
            chosen = network;
        else if (rewardedAvailable_[int(other)])
            chosen = other;
    }
    if (!chosen) {
        emit("show-rewarded", network, std::nullopt, RewardedOutcome::None);
        // On refusal the callback runs before this call returns, so the caller must already be in
        // a state to handle it. An empty callback is allowed.
        if (onClosed)
            onClosed(false);
        return;
    }
    rewardedShowing_ = true;
    rewardedNetwork_ = *chosen;
    // The ending is fixed when the video starts; a later setRewardedOutcome affects only the next
    // one. With Skip the video still runs its full time if left alone, then reports false.
    rewardedEnding_ = outcome_;
    rewardedEndsAt_ = engine_.time().realTime() + ShowSeconds;
    rewardedCallback_ = std::move(onClosed);
    coverGame();
    emit("show-rewarded", *chosen, std::nullopt, outcome_);
}

void AdMediation::showBanner(BannerPosition position, BannerSize size) {
    (void)size;  // every banner is full width
    noteUninitialised("show-banner");
    bannerVisible_ = standIns_ == StandInAds::Test;
    bannerPosition_ = position;
    emit("show-banner", std::nullopt, position, std::nullopt);
}

void AdMediation::hideBanner() {
    bannerVisible_ = false;
    emit("hide-banner", std::nullopt, std::nullopt, std::nullopt);
}

double AdMediation::rewardedSecondsLeft() const {
    if (!rewardedShowing_)
        return 0;
    // Clamped because the end time can pass before the frame start that closes the video.
    return std::max(0.0, rewardedEndsAt_ - engine_.time().realTime());
}

double AdMediation::interstitialSecondsLeft() const {
    if (!interstitialShowing_)
        return 0;
    return std::max(0.0, interstitialEndsAt_ - engine_.time().realTime());
}

void AdMediation::closeInterstitial() {
    interstitialShowing_ = false;
    coverGame();
}

void AdMediation::closeRewarded() {
    if (!rewardedShowing_)
        return;
    // Closing at or past the end counts as watched. With an end at 15.0, a clock of 14.9999995
    // passes thanks to the tolerance, while 14.9 counts as skipped.
    const bool watched = engine_.time().realTime() + TimeTolerance >= rewardedEndsAt_;
    finishRewarded(watched && rewardedEnding_ == RewardedOutcome::Complete);
}

// The flag is cleared and the callback moved out before it runs. Otherwise a callback asking for
// another video would be refused as already showing, or would overwrite the function being
// executed.
void AdMediation::finishRewarded(bool completed) {
    rewardedShowing_ = false;
    coverGame();
    // The callback may ask for the next video at once.
    auto callback = std::exchange(rewardedCallback_, nullptr);
    if (callback)
        callback(completed);
}

// An interstitial and a rewarded video can be up together, so closing one keeps the game covered
// until the other has gone too.
void AdMediation::coverGame() {
    engine_.time().setSuspended(fullScreenShowing());
    engine_.input().setBlocked(fullScreenShowing());
}

void AdMediation::onFrameStart() {
    const double now = engine_.time().realTime() + TimeTolerance;
    if (interstitialShowing_ && now >= interstitialEndsAt_)
        closeInterstitial();
    if (rewardedShowing_ && now >= rewardedEndsAt_)
        finishRewarded(rewardedEnding_ == RewardedOutcome::Complete);
}

}  // namespace mudlark::platform
