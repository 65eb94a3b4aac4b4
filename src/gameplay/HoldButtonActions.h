// Press and release actions for a hold button: the nitro control calls the race controller's
// NosDown when it goes down and NosUp when it comes up.
//
// Watches the HoldButton on its own object once a frame and runs `onPress` on the frame its
// pressed flag goes up and `onRelease` on the frame it goes down. A control that disappears
// while held (the controls are hidden at the finish) lets go: `onRelease` runs when it is
// disabled.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"

namespace mudlark::platform {
class HoldButton;
}  // namespace mudlark::platform

namespace mudlark {

class HoldButtonActions : public platform::Component {
public:
    std::vector<platform::ActionBinding> onPress;
    std::vector<platform::ActionBinding> onRelease;

    void onUpdate() override;
    void onDisable() override;
    void visit(platform::Visitor& v) override;

private:
    bool wasPressed_ = false;
    // The button on this object, once found (the first of a kind stays the first until it is
    // destroyed, which empties the reference and the next frame looks again).
    platform::Ref<platform::HoldButton> button_;
};

}  // namespace mudlark
