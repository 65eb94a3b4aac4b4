// Registers the ad front, the reward payer, the ad identifiers and the two direct ad components.
#pragma once

namespace mudlark::platform {
class Registry;
}

namespace mudlark {

void registerAdsComponents(platform::Registry& registry);

}  // namespace mudlark
