/*
 * Turns a label's object into the rectangle, font size and face it is drawn with: the size is the
 * label's own times the vertical canvas scale, and a label on a button, or directly under one,
 * gives up a strip at either side.
 */
#include "platform/window/LabelPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"

namespace mudlark::platform::window {

namespace {

bool isButton(const GameObject& o, bool enabledOnly) {
    const Component* b = o.getComponent<Button>();
    const Component* h = o.getComponent<HoldButton>();
    if (enabledOnly) {
        b = b && b->enabled() ? b : nullptr;
        h = h && h->enabled() ? h : nullptr;
    }
    return b || h;
}

}  // namespace

LabelPlacement placeLabel(const GameObject& o, const Text& label, bool enabledOnly) {
    LabelPlacement p;
    p.area = canvasRectOf(o);
    const auto* rt = o.getComponent<RectTransform>();
    const float scale = rt ? std::fabs(rt->canvasScale().y) : 1.f;
    p.fontSize = float(label.fontSize) * scale;
    p.bold = label.fontSize >= 30;
    p.onButton = isButton(o, enabledOnly) || (o.parent() && isButton(*o.parent(), enabledOnly));
    if (p.onButton) {
        // 6% of the width per side, at most 18 units: 200 wide leaves 176, 400 leaves 364.
        const float inset = std::min(std::fabs(p.area.size.x) * 0.06f, 18.f);
        p.area.min.x += inset;
        p.area.size.x -= 2 * inset;
    }
    return p;
}

}  // namespace mudlark::platform::window
