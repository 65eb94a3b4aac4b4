// Registers the cross-promotion components: SelfCrossPromotionHandler (the window) and
// PromoWindowCloser (its OK button's action).
#pragma once

namespace mudlark::platform {
class Registry;
}

namespace mudlark {

void registerCrossPromoComponents(platform::Registry& registry);

}  // namespace mudlark
