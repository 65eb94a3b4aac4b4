/*
 * Keeps the held state of an on-screen control, which is enrolled with the interface service only
 * while enabled.
 */
#include "platform/ui/HoldButton.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {

void HoldButton::press() {
    if (interactable)
        pressing = true;
}

void HoldButton::release() {
    // Unlike press(), this ignores interactable, so a button locked while held can still let go.
    pressing = false;
}

// The interface service keys the enabled hold buttons without walking the scene.
void HoldButton::onEnable() {
    if (auto* ui = engine().service<UiSystem>())
        ui->holdEnabled(*this);
}

void HoldButton::onDisable() {
    if (auto* ui = engine().service<UiSystem>())
        ui->holdDisabled(*this);
}

void HoldButton::visit(Visitor& v) {
    v.field("interactable", interactable);
    v.field("pressing", pressing);
    v.field("keys", keys);
    // Going through press() respects interactable; writing the pressing field does not.
    v.operation("press", [this] { press(); });
    v.operation("release", [this] { release(); });
}

}  // namespace mudlark::platform
