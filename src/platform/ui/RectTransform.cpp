/*
 * Computes widget rectangles by recursing from an object up to its nearest Canvas, or to the top
 * of the tree, and composing one frame per level on the way back. Nothing is cached, so each query
 * walks the ancestors and sees the current anchors, sizes and scales.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {

namespace {

// An object's coordinate frame on the canvas: its pivot point at `origin`, magnified by `scale`,
// and its own rectangle relative to the pivot point, before magnification.
struct Frame {
    Vec2 origin;
    Vec2 scale{1, 1};
    Rect local;
};

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Per thread, and read only for objects without an engine.
thread_local Vec2 detachedCanvas{ScreenMapping::ReferenceWidth, ScreenMapping::ReferenceHeight};

Vec2 canvasSizeFor(const GameObject& object) {
    if (Engine* e = object.engine()) {
        if (auto* ui = e->service<UiSystem>())
            return ui->screen().canvasSize;
        return {ScreenMapping::ReferenceWidth, ScreenMapping::ReferenceHeight};
    }
    return detachedCanvas;
}

Frame rootFrame(const GameObject& object) {
    return Frame{{0, 0}, {1, 1}, {{0, 0}, canvasSizeFor(object)}};
}

// Declared early because frameOf and parentFrame call each other, one level up each time.
Frame frameOf(const GameObject& object);

Frame parentFrame(const GameObject& object) {
    return object.parent() ? frameOf(*object.parent()) : rootFrame(object);
}

Frame rectFrame(const RectTransform& rt, const Frame& parent) {
    const Rect& p = parent.local;
    // The parent's rectangle is measured from its own pivot: a 400x200 parent with a centred pivot
    // has min (-200, -100), so anchors of (1, 1) give an empty box at (200, 100) and the size is
    // sizeDelta alone.
    const Vec2 boxMin = p.min + mul(rt.anchorMin, p.size);
    const Vec2 boxMax = p.min + mul(rt.anchorMax, p.size);
    const Vec2 box = boxMax - boxMin;
    const Vec2 size = box + rt.sizeDelta;
    const Vec2 pivotPoint =
        boxMin + mul(box, rt.pivot) + Vec2{rt.anchoredPosition.x, rt.anchoredPosition.y};
    const Vec3 s = rt.transform().localScale();
    Frame f;
    // The pivot point is in the parent's units, so only the parent's scale applies to it. The
    // object's own scale enters f.scale alone, which keeps the pivot fixed while the object grows
    // or shrinks.
    f.origin = parent.origin + mul(parent.scale, pivotPoint);
    f.scale = mul(parent.scale, {s.x, s.y});
    f.local = Rect{{-rt.pivot.x * size.x, -rt.pivot.y * size.y}, size};
    return f;
}

Frame frameOf(const GameObject& object) {
    // Tested before any RectTransform, so one on the canvas object itself, and the scales above
    // it, have no effect on the layout.
    if (object.getComponent<Canvas>())
        return rootFrame(object);
    const Frame parent = parentFrame(object);
    if (auto* rt = object.getComponent<RectTransform>())
        return rectFrame(*rt, parent);
    return parent;
}

Rect toCanvas(const Frame& f) {
    return Rect{f.origin + mul(f.scale, f.local.min), mul(f.scale, f.local.size)};
}

}  // namespace

bool Rect::contains(Vec2 point) const {
    const Vec2 a = min, b = max();
    return point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x) &&
           point.y >= std::min(a.y, b.y) && point.y <= std::max(a.y, b.y);
}

Rect RectTransform::canvasRect() const {
    return toCanvas(frameOf(gameObject()));
}

Vec2 RectTransform::canvasScale() const {
    return frameOf(gameObject()).scale;
}

Vec2 RectTransform::size() const {
    return frameOf(gameObject()).local.size;
}

Rect canvasRectOf(const GameObject& object) {
    return toCanvas(frameOf(object));
}

// Each guard restores the size it found, so nested guards must end in reverse order of creation.
DetachedCanvas::DetachedCanvas(Vec2 size) : previous_(detachedCanvas) {
    detachedCanvas = size;
}

DetachedCanvas::~DetachedCanvas() {
    detachedCanvas = previous_;
}

void RectTransform::visit(Visitor& v) {
    v.field("anchoredPosition", anchoredPosition);
    v.field("sizeDelta", sizeDelta);
    v.field("anchorMin", anchorMin);
    v.field("anchorMax", anchorMax);
    v.field("pivot", pivot);
}

}  // namespace mudlark::platform
