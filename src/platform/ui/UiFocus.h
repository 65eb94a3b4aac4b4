// Keyboard and gamepad focus over the buttons of the topmost screen or dialog.
//
// The buttons in reach are the active, interactable, on-screen Buttons that no later-drawn
// background covers (an image or label that catches presses, has no Button of its own and is
// neither an ancestor nor a child of the button): so a dialog's full-screen shade takes the
// screen's buttons out of reach, as it does for a pointer. While a driving view is in reach (an
// interactable HoldButton with keys), the arrows drive and there is no focus.
//
// The focus stays on its button while that one is in reach; when it is not (a screen or dialog
// opened over it, the button hidden, or the scene changed) it goes to the topmost button in reach
// marked `defaultButton` (the one that leads on), else to the one nearest to where it was, else
// to the first one. Until the player moves it, a
// focus put there that way follows the default when one comes into reach later (a screen that
// shows its lead button on its first frame, after a draw). The arrows and the pad's d-pad or
// stick move it to the nearest button in that direction; Enter (the pad's A) clicks it. A click by
// any means (a pointer, Enter, a key that presses a button, a script) puts the focus on the
// clicked button, so the arrows go on from there. A button that a dialog covers is remembered:
// when the focus's dialog goes, the focus returns to the newest remembered button in reach again
// (one that was hidden meanwhile is forgotten). The focus is worked out when asked (a key, a
// draw, a script's `expect focus`), never walked per frame.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace mudlark::platform {

class Button;
class UiSystem;

class UiFocus : public EngineService {
public:
    UiFocus(Engine& engine, UiSystem& ui);
    ~UiFocus() override;

    void onUpdate() override;

    // The button with the focus now, or null (no button in reach, or a driving view).
    Button* focused();
    // Whether to draw the focus: the last input came from a keyboard or a pad (or none yet).
    bool visible() const;

    enum class Direction { Up, Down, Left, Right };
    // Moves the focus; false when no button lies that way.
    bool move(Direction direction);

private:
    std::vector<Button*> buttonsInReach(bool& drivingView) const;

    struct Covered {
        Ref<Button> button;
        bool movedByPlayer;
    };
    // Remembers `button` as covered (it is still shown), unless it is remembered already.
    void remember(Button& button);
    // The newest remembered button in reach, taken off the list with every newer one; null when
    // none is. Buttons hidden or gone are dropped; those still covered stay.
    Button* uncovered(const std::vector<Button*>& reach);

    Engine& engine_;
    UiSystem& ui_;
    int clickObserver_ = 0;
    Ref<Button> focus_;
    bool movedByPlayer_ = false;    // the focus was moved, not put on its screen's default
    std::vector<Covered> covered_;  // oldest first
};

}  // namespace mudlark::platform
