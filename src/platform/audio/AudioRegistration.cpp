/*
 * Adds AudioSource to a registry, so that scenes and copies can create it by name.
 */
#include "platform/audio/AudioRegistration.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {

void registerAudioComponents(Registry& registry) {
    registry.add<AudioSource>("AudioSource");
}

}  // namespace mudlark::platform
