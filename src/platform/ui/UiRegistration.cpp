/*
 * Adds each component type under a string equal to its class name. The component headers are
 * included because add is a template that takes the type itself, while this file's own header
 * needs only a forward declaration of Registry.
 */
#include "platform/ui/UiRegistration.h"

#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace mudlark::platform {

void registerUiComponents(Registry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<HoldButton>("HoldButton");
}

}  // namespace mudlark::platform
