// Where and how big a label is drawn: the one placement the UI renderer draws with and the
// layout check measures with, so what the check passes is what the player sees.
#pragma once

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace mudlark::platform {
class GameObject;
}

namespace mudlark::platform::window {

struct LabelPlacement {
    Rect area;              // canvas units; a caption on a button keeps clear of its round ends
    float fontSize = 0;     // canvas units, after the scales of the object and its parents
    bool bold = true;       // captions (30 units and up) use the bold face
    bool onButton = false;  // the label is a button's own or its direct child's
};

// `label` sits on `object`. Components count as enabled unless `enabledOnly` is set, when a
// disabled Button or HoldButton is no button (what the renderer sees in a frame).
LabelPlacement placeLabel(const GameObject& object, const Text& label, bool enabledOnly);

}  // namespace mudlark::platform::window
