/*
 * Sets and clears the held flag, and offers it and both actions to a visitor by name.
 */
#include "platform/ui/HoldButton.h"

namespace mudlark::platform {

void HoldButton::press() {
    if (interactable)
        pressing = true;
}

void HoldButton::release() {
    // Does not test interactable, so a button made non-interactable while held can still be let
    // go.
    pressing = false;
}

void HoldButton::visit(Visitor& v) {
    v.field("interactable", interactable);
    v.field("pressing", pressing);
    v.field("keys", keys);
    v.operation("press", [this] { press(); });
    v.operation("release", [this] { release(); });
}

}  // namespace mudlark::platform
