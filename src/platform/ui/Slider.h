// A slider: a value between minValue and maxValue, drawn as a filled bar (the loading bar).
//
// The value is clamped to the bounds on every write and read, whoever writes it. Sliders catch
// pointer presses like images do; dragging one is not supported (the game's sliders display
// progress only).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/ClampedFloat.h"

namespace mudlark::platform {

class Slider : public Component {
public:
    bool interactable = true;
    float minValue = 0.f;
    float maxValue = 1.f;
    ClampedFloat value{0.f, &minValue, &maxValue};
    Color backgroundColor{0.2f, 0.2f, 0.2f, 1.f};
    Color fillColor{1, 1, 1, 1};

    void setValue(float v) { value = v; }
    // Where the value lies between the bounds, 0..1 (0 when the bounds coincide).
    float normalizedValue() const;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
