// The interactable flag of an on-screen control, whichever kind of button it carries.
//
// The driving controls are hold buttons and the menu's are click buttons; the nitro control
// carries a hold button. These set or read the flag of every Button and HoldButton on the object.
#pragma once

namespace mudlark::platform {
class GameObject;
}

namespace mudlark {

void setButtonInteractable(platform::GameObject* object, bool interactable);
// False when the object carries no button at all.
bool buttonInteractable(const platform::GameObject* object);

}  // namespace mudlark
