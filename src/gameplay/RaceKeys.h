// The race's keys beyond the driving tiles, and the pause on focus loss.
//
// While a race runs (the lesson is over and no result is recorded): the pause action (P, Pause,
// the pad's Start) presses the pause button, or resume when paused; the reset action (R, the
// pad's Y) presses RESET. When the window loses the focus or is minimised, the race pauses as
// its pause button does, and stays paused when the focus returns. The exit dialog, while open,
// keeps these keys to itself. During the lesson the pause key does what II does once II is on
// screen, except on the lesson's step that teaches it, which it closes. Game-side addition
// around the race controller; Escape stays the controller's own back key (and does nothing
// until the lesson is over).
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class HudCameraScript;

class RaceKeys : public platform::Component {
public:
    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    void lessonPauseKey(HudCameraScript& hud, bool paused);

    int focusLossesSeen_ = 0;
    bool pauseStepWasUp_ = false;  // the lesson's pause step was up at the last update
};

}  // namespace mudlark
