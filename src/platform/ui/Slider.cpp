/*
 * Reports the value as a fraction of its bounds and lists the slider's fields for a visitor.
 */
#include "platform/ui/Slider.h"

namespace mudlark::platform {

float Slider::normalizedValue() const {
    const float lo = value.lower(), hi = value.upper();
    // A value of 15 in 10..30 gives 5 / 20 = 0.25.
    return hi > lo ? (value.get() - lo) / (hi - lo) : 0.f;
}

void Slider::visit(Visitor& v) {
    v.field("interactable", interactable);
    // The bounds come before the value: a visitor that writes in this order has the value clamped
    // to the new bounds, whereas a 5 written first, against 0..1, would be stored as 1.
    v.field("minValue", minValue);
    v.field("maxValue", maxValue);
    v.field("value", value);
    v.field("backgroundColor", backgroundColor);
    v.field("fillColor", fillColor);
}

}  // namespace mudlark::platform
