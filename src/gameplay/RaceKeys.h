// The race's keys beyond the driving tiles, and the pause on focus loss.
//
// While a race runs (the lesson is over and no result is recorded): the pause action (P, Pause,
// the pad's Start) presses the pause button, or resume when paused; the reset action (R, the
// pad's Y) presses RESET. When the window loses the focus or is minimised, the race pauses as
// its pause button does, and stays paused when the focus returns. The exit dialog, while open,
// keeps these keys to itself. Game-side addition around the race controller; Escape stays the
// controller's own back key.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class RaceKeys : public platform::Component {
public:
    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    int focusLossesSeen_ = 0;
};

}  // namespace mudlark
