// Registers the user-interface components with a registry: Canvas, RectTransform, Text, Image,
// Button, Slider, HoldButton.
#pragma once

namespace mudlark::platform {

class Registry;

void registerUiComponents(Registry& registry);

}  // namespace mudlark::platform
