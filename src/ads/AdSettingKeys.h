// Build-setting keys of the ad identifiers (config/settings.json).
#pragma once

namespace mudlark::adsettings {

// AdIds::onCreate looks these texts up as they stand, so a spelling that differs from the settings
// file counts as absent and leaves the field unchanged.
inline constexpr const char* AdmobAppId = "ads.admobAppId";
inline constexpr const char* AdmobBannerId = "ads.admobBannerId";
inline constexpr const char* AdmobInterstitialId = "ads.admobInterstitialId";
inline constexpr const char* AdmobRewardedVideoId = "ads.admobRewardedVideoId";
inline constexpr const char* EngineAdId = "ads.engineAdId";
inline constexpr const char* IronSourceId = "ads.ironSourceId";

}  // namespace mudlark::adsettings
