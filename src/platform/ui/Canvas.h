// The root of a user-interface tree, and how the canvas maps onto the screen.
//
// Widgets are laid out in canvas units: a 1920x1080 reference screen, origin at the bottom-left
// corner, y up. A screen of another shape keeps the units square and widens (or heightens) the
// canvas instead of stretching it (1920 wide and 1440 high on a 4:3 screen), so widgets anchored
// to an edge stay on that edge. Pointer events arrive in canvas units. Every object below a
// Canvas belongs to it; canvases draw in order of sortOrder (then scene order), later ones on top.
// Limits: screen-space canvases only; a canvas inside another one is laid out as a full-screen
// root of its own but draws in its ancestor's order.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

// Screen pixels (origin top-left, y down, as window systems report them) <-> canvas units.
struct ScreenMapping {
    static constexpr float ReferenceWidth = 1920.f;
    static constexpr float ReferenceHeight = 1080.f;

    int screenWidth = 1920;
    int screenHeight = 1080;
    float pixelsPerUnit = 1.f;
    Vec2 canvasSize{ReferenceWidth, ReferenceHeight};

    // A screen of that many pixels; a zero or negative size gives the reference mapping.
    static ScreenMapping forScreen(int widthPixels, int heightPixels);

    Vec2 toCanvas(Vec2 pixel) const;
    Vec2 toScreen(Vec2 canvasPoint) const;
};

class Canvas : public Component {
public:
    // Canvases with a higher order draw later (on top) and take pointer presses first.
    int sortOrder = 0;

    void onCreate() override;
    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
