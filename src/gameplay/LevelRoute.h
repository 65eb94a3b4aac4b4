// A career level's route for the driving bot: the waypoints from the level's start to its
// parking spot are this object's children, kept under the level's parking spot. Only the current
// level's spot is shown, so only its route starts: on its first frame it becomes the route of
// the driving bot on the player's vehicle (the bot itself stays off until it is switched on).
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class LevelRoute : public platform::Component {
public:
    void onStart() override;
};

}  // namespace mudlark
