/*
 * Enters the two cross-promotion component types in the given registry, each under a text name
 * equal to its class name.
 */
#include "crosspromo/Registration.h"

#include "crosspromo/PromoWindowCloser.h"
#include "crosspromo/SelfCrossPromotionHandler.h"
#include "platform/scene/Registry.h"

namespace mudlark {

void registerCrossPromoComponents(platform::Registry& registry) {
    registry.add<SelfCrossPromotionHandler>("SelfCrossPromotionHandler");
    registry.add<PromoWindowCloser>("PromoWindowCloser");
}

}  // namespace mudlark
