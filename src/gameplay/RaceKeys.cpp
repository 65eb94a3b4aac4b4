#include "gameplay/RaceKeys.h"

#include "gameplay/HudCameraScript.h"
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
    if (!hud || !hud->isTime || hud->gameOver || hud->outcomeRecorded() || shown(hud->ExitDialoge))
        return;
    const bool paused = shown(hud->pauseMenu);
    const platform::Input& in = engine().input();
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

void RaceKeys::visit(platform::Visitor& v) {
    v.privateField("focusLossesSeen", focusLossesSeen_);
}

}  // namespace mudlark
