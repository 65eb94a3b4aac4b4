// The user-interface service: pointer presses to buttons, keys to hold buttons, clicks by path.
//
// Draw order: canvases by sortOrder (ties in scene order); inside a canvas parents before
// children and earlier siblings before later ones, so later siblings and children are on top.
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

class UiSystem : public EngineService {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}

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

    // Every active object of every active canvas, in draw order, with its canvas.
    void forEachInDrawOrder(const std::function<void(GameObject&, const Canvas&)>& fn) const;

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

    void handlePointer(const PointerEvent& e);
    void handleKeys();
    bool heldByPointer(const HoldButton& hold) const;

    Engine& engine_;
    ScreenMapping screen_;
    std::map<int, PointerState> pointers_;
    std::set<std::string> unknownKeysLogged_;
    std::vector<std::pair<int, std::function<void(Button&)>>> clickObservers_;
    int nextClickObserver_ = 1;
};

}  // namespace mudlark::platform
