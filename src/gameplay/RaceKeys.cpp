#include "gameplay/RaceKeys.h"

#include "gameplay/HudCameraScript.h"
#include "gameplay/Tutorial.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace mudlark {

using platform::Action;
using platform::GameObject;

namespace {

// The button `name` under `parent`: pressing it is what a player's tap does, bindings and all,
// in career and free mode alike; an inactive button (the lesson still on) does nothing.
bool press(const platform::Ref<GameObject>& parent, const char* name) {
    GameObject* p = parent.get();
    GameObject* o = p ? p->findChild(name) : nullptr;
    auto* button = o ? o->getComponent<platform::Button>() : nullptr;
    return button && button->click();
}

bool shown(const platform::Ref<GameObject>& o) {
    return o && o->activeInHierarchy();
}

}  // namespace

void RaceKeys::onStart() {
    focusLossesSeen_ = engine().app().focusLosses();
}

void RaceKeys::onUpdate() {
    const platform::AppServices& app = engine().app();
    const bool focusLost = app.focusLosses() != focusLossesSeen_ || !app.windowFocused();
    focusLossesSeen_ = app.focusLosses();
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud || hud->gameOver || hud->outcomeRecorded() || shown(hud->ExitDialoge))
        return;
    const bool paused = shown(hud->pauseMenu);
    const platform::Input& in = engine().input();
    if (!hud->isTime) {
        lessonPauseKey(*hud, paused);
        return;
    }
    if (focusLost) {
        if (!paused)
            press(hud->Controls, "PauseBtn");
        return;
    }
    if (in.actionDown(Action::Pause)) {
        if (paused)
            press(hud->pauseMenu, "Resume");
        else
            press(hud->Controls, "PauseBtn");
        return;
    }
    if (!paused && in.actionDown(Action::Reset))
        press(hud->Controls, "Reset");
}

void RaceKeys::lessonPauseKey(HudCameraScript& hud, bool paused) {
    // The step that teaches the key takes it to close itself (TutorialKeys); whichever of the
    // two runs first in the frame, that step was up at the end of this one's last update.
    const Tutorial* lesson = Tutorial::instance.get();
    const bool teaching = lesson && shown(lesson->_pauseBtnIndicator);
    const bool taken = teaching || pauseStepWasUp_;
    pauseStepWasUp_ = teaching;
    if (taken || !engine().input().actionDown(Action::Pause))
        return;
    // Before the lesson shows II the button is inactive and nothing happens.
    if (paused)
        press(hud.pauseMenu, "Resume");
    else
        press(hud.Controls, "PauseBtn");
}

void RaceKeys::visit(platform::Visitor& v) {
    v.privateField("focusLossesSeen", focusLossesSeen_);
    v.privateField("pauseStepWasUp", pauseStepWasUp_);
}

}  // namespace mudlark
