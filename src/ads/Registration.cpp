/*
 * Adds the ad component types to the registry under their class names, with a way to reach the
 * live instance where the type keeps one.
 */
#include "ads/Registration.h"

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/EngineAds.h"
#include "ads/GoogleMobileAdsDemoScript.h"
#include "ads/OnRewardedComplete.h"
#include "platform/scene/Registry.h"

namespace mudlark {

void registerAdsComponents(platform::Registry& registry) {
    // The lambda reads the slot on each call, so it gives the instance of that moment, not the one
    // at registration.
    registry.add<AdsLoader>("AdsLoader").withInstance([] { return AdsLoader::instance.get(); });
    registry.add<OnRewardedComplete>("OnRewardedComplete").withInstance([] {
        return OnRewardedComplete::instance.get();
    });
    registry.add<AdIds>("AdIds").withInstance([] { return AdIds::_instance.get(); });
    registry.add<GoogleMobileAdsDemoScript>("GoogleMobileAdsDemoScript").withInstance([] {
        return GoogleMobileAdsDemoScript::instance.get();
    });
    registry.add<EngineAds>("EngineAds");
}

}  // namespace mudlark
