// A widget's rectangle on its canvas: anchors in the parent's rectangle, a pivot, a size.
//
// Layout, in the parent's unscaled rectangle P (the canvas itself at the top of the tree):
//   anchor box   = P.min + anchorMin * P.size  ..  P.min + anchorMax * P.size
//   size         = anchor box size + sizeDelta
//   pivot point  = the point of the anchor box at `pivot`, moved by anchoredPosition (x, y)
//   rectangle    = size placed with its `pivot` on the pivot point
// The object's local scale (x, y) then scales the rectangle and everything below it about the
// pivot point. Objects in between without a RectTransform pass their parent's rectangle through.
// Rotation is not applied to rectangles. anchoredPosition.z is kept for the scene but unused.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

class GameObject;

// A rectangle in canvas units (origin bottom-left, y up).
struct Rect {
    Vec2 min;
    Vec2 size;

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges included. A rectangle mirrored by a negative scale (negative size) works too.
    bool contains(Vec2 point) const;
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    Vec3 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle on the canvas, after the local scales of this object and its parents.
    Rect canvasRect() const;
    // The product of the local scales (x, y) from the canvas down to this object: how much a
    // child's text or border is magnified.
    Vec2 canvasScale() const;
    // The unscaled size: the anchor box in the parent's rectangle plus sizeDelta.
    Vec2 size() const;

    void visit(Visitor& v) override;
};

// The canvas rectangle of any object below a canvas: its own RectTransform's, else the nearest
// ancestor's, else the whole canvas.
Rect canvasRectOf(const GameObject& object);

// While one lives, objects outside an engine (a scene built for a check, not loaded) are laid
// out on a canvas of `size` instead of the reference canvas, as on a screen of that shape. They
// nest; each thread has its own.
class DetachedCanvas {
public:
    explicit DetachedCanvas(Vec2 size);
    ~DetachedCanvas();
    DetachedCanvas(const DetachedCanvas&) = delete;
    DetachedCanvas& operator=(const DetachedCanvas&) = delete;

private:
    Vec2 previous_;
};

}  // namespace mudlark::platform
