// Registers every component type of the game and the engine with the registry.
#include "app/GameRegistry.h"

#include "ads/Registration.h"
#include "crosspromo/Registration.h"
#include "gameplay/Registration.h"
#include "menus/Registration.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/core/EngineSamples.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiRegistration.h"
#include "platform/vehicle/VehicleRegistration.h"
#include "state/Registration.h"

namespace mudlark {

using platform::Registry;

// Fills the one global registry, engine types first and then the game's own. A new component type
// has to be added through one of these functions, or lookups by class name, such as those in
// findLiveComponent and resolveRef, do not find it.
void registerAllComponents() {
    static bool done = false;
    // Later calls return here, so the types are added once however many sessions are created.
    if (done)
        return;
    done = true;
    Registry& r = Registry::global();
    platform::registerEngineSamples(r);
    platform::registerUiComponents(r);
    platform::registerAudioComponents(r);
    platform::registerRenderComponents(r);
    platform::registerPhysicsComponents(r);
    platform::registerVehicleComponents(r);
    registerStateComponents(r);
    registerAdsComponents(r);
    registerCrossPromoComponents(r);
    registerGameplayComponents(r);
    registerMenuComponents(r);
}

}  // namespace mudlark
