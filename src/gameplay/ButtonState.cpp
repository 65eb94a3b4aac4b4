/*
 * Writes one flag to each click and hold button on an object and reads it back from the first
 * button found, trying click buttons before hold buttons.
 */
#include "gameplay/ButtonState.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"

namespace mudlark {

void setButtonInteractable(platform::GameObject* object, bool interactable) {
    if (!object)
        return;
    for (auto* button : object->getComponents<platform::Button>())
        button->interactable = interactable;
    for (auto* hold : object->getComponents<platform::HoldButton>()) {
        hold->interactable = interactable;
        // A control switched off while held is also released, so it does not stay pressed.
        if (!interactable)
            hold->release();
    }
}

bool buttonInteractable(const platform::GameObject* object) {
    if (!object)
        return false;
    if (auto* button = object->getComponent<platform::Button>())
        return button->interactable;
    if (auto* hold = object->getComponent<platform::HoldButton>())
        return hold->interactable;
    return false;
}

}  // namespace mudlark
