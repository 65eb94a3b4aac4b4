#include "platform/ui/Image.h"

namespace mudlark::platform {

Rect Image::filledRect(const Rect& rect) const {
    const float f = fillAmount;
    Rect r = rect;
    if (fillMethod == FillMethod::Horizontal) {
        r.size.x = rect.size.x * f;
        if (fillOrigin == 1)
            r.min.x = rect.max().x - r.size.x;
    } else {
        r.size.y = rect.size.y * f;
        if (fillOrigin == 1)
            r.min.y = rect.max().y - r.size.y;
    }
    return r;
}

void Image::visit(Visitor& v) {
    v.field("color", color);
    v.field("sprite", sprite);
    // "fill" is the name the automation runner reads; "fillAmount" the one scenes are written in.
    v.field("fill", fillAmount);
    v.field("fillAmount", fillAmount);
    v.field("fillMethod", fillMethod);
    v.field("fillOrigin", fillOrigin);
    v.field("preserveAspect", preserveAspect);
    v.field("raycastTarget", raycastTarget);
}

}  // namespace mudlark::platform
