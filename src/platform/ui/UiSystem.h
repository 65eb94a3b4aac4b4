// The user-interface service: pointer presses to buttons, keys to hold buttons, clicks by path.
//
// Draw order: canvases by sortOrder (ties in scene order); inside a canvas parents before
// children and earlier siblings before later ones, so later siblings and children are on top.
// The widgets in that order are kept in lists between frames: rebuilt from the canvases' trees
// only after the engine's object tree changes (Engine::treeVersion), re-laid when a canvas's
// sortOrder or enabled flag changes, so a frame's walk is a plain loop over typed pointers.
// A pointer press goes to the topmost active widget under it that catches presses (an image, a
// label marked raycastTarget, a button, a hold button, a slider); the press belongs to the
// nearest Button or HoldButton at or above that widget, and only if that one is interactable,
// so a dialog's background shields the buttons under it.
//   Button:     clicks when the pointer is released over the same button it went down on.
//   HoldButton: pressed on pointer down, released on that pointer's up (wherever it is then).
//   Keys:       a key of a HoldButton's `keys` (a key, or an action's bound keys) going down
//               presses it; going up releases it once none of its keys is held and no pointer
//               holds it. Arrows, Enter and the pad move and press a focus: see UiFocus.
// Pointer and key events are handled in onUpdate, before the components' per-frame step.
// While the input is blocked (a full-screen ad covers the game) presses held by pointers end
// without a click, and clicks and presses by path are refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"

namespace mudlark::platform {

class Button;
class HoldButton;
class Image;
class RectTransform;
class Slider;
class Text;

class UiSystem : public EngineService {
public:
    explicit UiSystem(Engine& engine);

    void onUpdate() override;

    // The window backend reports its drawable size in pixels; headless stays at the reference.
    void setScreenSize(int widthPixels, int heightPixels);
    const ScreenMapping& screen() const { return screen_; }

    // The automation runner's `click PATH`: clicks the Button on `object` as a player would.
    // False with `whyNot` set when there is none, or it is inactive, disabled or not
    // interactable, or the input is blocked.
    bool click(GameObject& object, std::string& whyNot);
    // `press PATH` / `release PATH` on the HoldButton of `object`. A press is refused like a
    // click; a release always succeeds when there is a HoldButton.
    bool press(GameObject& object, std::string& whyNot);
    bool release(GameObject& object, std::string& whyNot);

    // The topmost active widget under `point` that catches presses, or null.
    GameObject* widgetAt(Vec2 point) const;
    // The object whose Button or HoldButton a press at `point` would reach, or null (nothing
    // there, or shielded, or not interactable).
    GameObject* receiverAt(Vec2 point) const;

    // An object of the draw order: active, below an active and enabled canvas, with at least
    // one widget component. Each pointer is the object's first component of that kind, enabled
    // or not (test enabled() where it matters); null when it has none.
    struct Widget {
        GameObject* object = nullptr;
        const Canvas* canvas = nullptr;  // the outermost canvas above it, whose order it draws in
        RectTransform* rect = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
        Button* button = nullptr;
        HoldButton* hold = nullptr;
        Slider* slider = nullptr;
    };
    // Every widget in draw order. The list stays valid until the object tree next changes: do
    // not change the tree while walking it.
    const std::vector<Widget>& widgetsInDrawOrder() const;

    // Canvas and HoldButton keep these lists: a canvas once created, a hold button while it is
    // active and enabled.
    void addCanvas(Canvas& canvas);
    void holdEnabled(HoldButton& hold);
    void holdDisabled(HoldButton& hold);

    // The button a pointer went down on and has not yet released (to draw it pressed), or null.
    Button* pressedButton(int pointerId = 0) const;

    // Observers of every button click that runs (by pointer, key, script or code), told after
    // the button's actions; for feedback such as a click sound. The id removes it again.
    int addClickObserver(std::function<void(Button&)> observer);
    void removeClickObserver(int id);
    void noteClick(Button& button);

private:
    struct PointerState {
        Ref<Button> button;
        Ref<HoldButton> hold;
    };

    // An outermost canvas active in the scene, its place in scene order, and its widgets.
    struct CanvasList {
        Canvas* canvas = nullptr;
        std::vector<size_t> scenePlace;  // sibling indices from the root (survivors after roots)
        std::vector<Widget> widgets;
    };
    void rebuildLists() const;
    void appendWidgets(GameObject& object, const Canvas& canvas, std::vector<Widget>& out) const;

    void handlePointer(const PointerEvent& e);
    void handleKeys();
    bool heldByPointer(const HoldButton& hold) const;

    Engine& engine_;
    ScreenMapping screen_;
    std::map<int, PointerState> pointers_;
    std::set<std::string> unknownKeysLogged_;
    // Every canvas created in the scene (dead ones pruned at a rebuild).
    mutable std::vector<Ref<Canvas>> canvases_;
    std::vector<HoldButton*> enabledHolds_;
    // The lists as of tree version builtVersion_: outermost active canvases in scene order.
    mutable uint64_t builtVersion_ = ~uint64_t(0);
    mutable std::vector<CanvasList> lists_;
    // The draw order: which of lists_ it was laid out from, in order, and the widgets.
    mutable std::vector<size_t> laidOut_;
    mutable std::vector<size_t> order_;  // scratch
    mutable std::vector<Widget> drawList_;
    std::vector<std::pair<int, std::function<void(Button&)>>> clickObservers_;
    int nextClickObserver_ = 1;
};

}  // namespace mudlark::platform
