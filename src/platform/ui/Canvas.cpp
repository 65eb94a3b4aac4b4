/*
 * Fits the canvas to the window with one scale for both axes, converts points between the two, and
 * registers each canvas with the interface service on creation.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {

ScreenMapping ScreenMapping::forScreen(int widthPixels, int heightPixels) {
    ScreenMapping m;
    if (widthPixels <= 0 || heightPixels <= 0)
        return m;
    m.screenWidth = widthPixels;
    m.screenHeight = heightPixels;
    // The reference area fits inside the screen; the canvas grows along the longer side.
    m.pixelsPerUnit =
        std::min(float(widthPixels) / ReferenceWidth, float(heightPixels) / ReferenceHeight);
    // At 2560x1080 the ratios are 1.33 and 1, so one unit is one pixel and the canvas becomes
    // 2560x1080.
    m.canvasSize = {float(widthPixels) / m.pixelsPerUnit, float(heightPixels) / m.pixelsPerUnit};
    return m;
}

Vec2 ScreenMapping::toCanvas(Vec2 pixel) const {
    // The flip happens in pixels, before the division: at 1280x720 pixel (640, 0) becomes (960,
    // 1080).
    return {pixel.x / pixelsPerUnit, (float(screenHeight) - pixel.y) / pixelsPerUnit};
}

Vec2 ScreenMapping::toScreen(Vec2 canvasPoint) const {
    return {canvasPoint.x * pixelsPerUnit, float(screenHeight) - canvasPoint.y * pixelsPerUnit};
}

void Canvas::onCreate() {
    if (auto* ui = engine().service<UiSystem>())
        ui->addCanvas(*this);
}

void Canvas::visit(Visitor& v) {
    v.field("sortOrder", sortOrder);
}

}  // namespace mudlark::platform
