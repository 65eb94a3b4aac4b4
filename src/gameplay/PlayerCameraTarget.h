// Points the follow camera on its object at the player's vehicle (the race controller's
// Cars["Vehicle" - 1]) on its first frame and puts it in place behind it, so one camera serves
// whichever of the scene's vehicles was chosen. Place it after the race controller in the scene.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class PlayerCameraTarget : public platform::Component {
public:
    void onStart() override;
};

}  // namespace mudlark
