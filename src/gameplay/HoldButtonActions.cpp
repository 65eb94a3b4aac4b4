/*
 * Turns a polled button flag into paired press and release actions, with the last seen state
 * deciding when either list runs.
 */
#include "gameplay/HoldButtonActions.h"

#include "platform/core/GameObject.h"
#include "platform/ui/HoldButton.h"

namespace mudlark {

namespace {

void run(const std::vector<platform::ActionBinding>& actions) {
    for (const auto& action : actions)
        action.invoke();
}

}  // namespace

void HoldButtonActions::onUpdate() {
    if (!button_)
        button_ = gameObject().getComponent<platform::HoldButton>();
    platform::HoldButton* hold = button_.get();
    // A missing button counts as released, so one destroyed while held still triggers onRelease.
    const bool pressed = hold && hold->pressing;
    if (pressed == wasPressed_)
        return;
    // Stored before the actions run, so a press action that disables this component still gets its
    // release from onDisable.
    wasPressed_ = pressed;
    run(pressed ? onPress : onRelease);
}

void HoldButtonActions::onDisable() {
    if (!wasPressed_)
        return;
    wasPressed_ = false;
    run(onRelease);
}

void HoldButtonActions::visit(platform::Visitor& v) {
    v.field("onPress", onPress);
    v.field("onRelease", onRelease);
}

}  // namespace mudlark
