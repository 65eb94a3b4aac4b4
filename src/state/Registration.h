// Registers the scene-flow components: loader, splash and the ad-test button scripts.
#pragma once

namespace mudlark::platform {
class Registry;
}

namespace mudlark {

void registerStateComponents(platform::Registry& registry);

}  // namespace mudlark
