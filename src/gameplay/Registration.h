// Registers the driving components: race controller, finish and failure handlers, tutorial
// overlay, result screen and the small helpers of the driving scenes.
#pragma once

namespace mudlark::platform {
class Registry;
}

namespace mudlark {

void registerGameplayComponents(platform::Registry& registry);

}  // namespace mudlark
