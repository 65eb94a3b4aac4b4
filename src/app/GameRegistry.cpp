// Registers every component type of the game and the engine with the registry.
#include "app/GameRegistry.h"

#include "ads/Registration.h"
#include "platform/core/EngineSamples.h"
#include "platform/scene/Registry.h"
#include "platform/ui/HoldButton.h"
#include "state/Registration.h"

namespace mudlark {

using platform::Registry;

void registerAllComponents() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Registry& r = Registry::global();
    platform::registerEngineSamples(r);
    r.add<platform::HoldButton>("HoldButton");
    registerStateComponents(r);
    registerAdsComponents(r);
}

}  // namespace mudlark
