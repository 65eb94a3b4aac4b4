// The lesson by keyboard or pad: pressing a step's own control (the accelerator on the
// accelerator step, the pause key on the pause step, ...) is the tap that closes the step.
// Enter (the pad's A) closes any step through the keyboard focus, which sits on the step's
// bubble. `steps` are the bubbles (Buttons whose click closes the step); `actions[i]` names the
// actions of step i, separated by spaces ("throttle brake"), empty for a step with no control.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class TutorialKeys : public platform::Component {
public:
    std::vector<platform::Ref<platform::GameObject>> steps;
    std::vector<std::string> actions;

    void onCreate() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
