// Registers every component type of the game and the engine with the registry.
#include "app/GameRegistry.h"

#include "platform/core/EngineSamples.h"
#include "platform/scene/Registry.h"
#include "platform/ui/HoldButton.h"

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
}

}  // namespace mudlark
