// An image: a tinted sprite (or a plain colour) drawn in its object's rectangle, cut down to a
// fill amount.
//
// `sprite` names a picture among the game's assets, which the window backend looks up;
// `overrideSprite` (pictures decoded while the game runs, such as a downloaded icon) is drawn
// instead when it is not empty. With neither, the rectangle is filled with `color`. The fill
// amount is clamped to 0..1 on every write (code, scene file, automation runner) and cuts the
// image from its fill origin: horizontal fills grow from the left (origin 0) or the right
// (origin 1), vertical ones from the bottom (0) or the top (1). Images catch pointer presses by
// default, so a dialog's background shields the buttons under it.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/pictures/Picture.h"
#include "platform/ui/ClampedFloat.h"
#include "platform/ui/RectTransform.h"

namespace mudlark::platform {

enum class FillMethod { Horizontal, Vertical };

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;
    Sprite overrideSprite;
    ClampedFloat fillAmount{1.f};
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;
    bool raycastTarget = true;

    void setFillAmount(float amount) { fillAmount = amount; }

    // The part of `rect` the fill leaves visible.
    Rect filledRect(const Rect& rect) const;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
