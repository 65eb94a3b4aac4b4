// Registers the audio components with a registry: AudioSource.
#pragma once

namespace mudlark::platform {

class Registry;

void registerAudioComponents(Registry& registry);

}  // namespace mudlark::platform
