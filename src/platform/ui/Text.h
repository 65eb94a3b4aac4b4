// A text label: one string drawn in the engine's font inside its object's rectangle.
//
// The window backend draws it; the label itself only holds what to draw. `raycastTarget` makes
// the label catch pointer presses (and so shield what lies under it); labels are see-through to
// presses by default, so a caption on a button never swallows the button's clicks.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;
    int fontSize = 40;  // canvas units from the top of a capital to the baseline, roughly
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
