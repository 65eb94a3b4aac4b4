/*
 * Gives the menu screens null-tolerant steps for showing objects, enabling buttons, popping
 * dialogs and changing scene. The helpers keep no state of their own: they look up the
 * preferences, the tween service and the loader slot at the moment of the call.
 */
#include "menus/MenuCommon.h"

#include "menus/SoundCues.h"

#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "state/LoadingManager.h"
#include "state/PrefKeys.h"

namespace mudlark::menus {

using platform::GameObject;
using platform::Ref;

std::string cashLabel(int value, std::string_view suffix) {
    return std::to_string(value) + std::string(suffix);
}

void setShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get())
        o->setActive(shown);
}

bool isShown(const Ref<GameObject>& object) {
    // Asks about the whole parent chain, while setShown changes only the object's own flag. An
    // object just shown under a hidden parent therefore still counts as not shown.
    GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

void setInteractable(const Ref<GameObject>& object, bool interactable) {
    if (GameObject* o = object.get())
        if (auto* button = o->getComponent<platform::Button>())
            button->interactable = interactable;
}

void applyAudioCarriers(platform::Engine& engine, const Ref<GameObject>& music,
                        const Ref<GameObject>& sound) {
    // The default of 0 equals On, so both carriers play until a setting is stored.
    setShown(music, engine.prefs().getInt(prefs::Music, 0) == prefvalues::On);
    setShown(sound, engine.prefs().getInt(prefs::Sound, 0) == prefvalues::On);
}

void playDialogPop(platform::Engine& engine, const Ref<GameObject>& dialog) {
    GameObject* d = dialog.get();
    GameObject* panel = d ? d->child(0) : nullptr;
    // Without a panel the sound is skipped too; without a tween service the dialog still makes its
    // sound.
    if (!panel)
        return;
    if (auto* tweens = engine.service<platform::TweenSystem>())
        tweens->punchScale(*panel, {DialogPopAmount, DialogPopAmount, 0}, DialogPopSeconds);
    SoundCues::play(engine, PopClip);
}

void leaveThroughLoader(platform::Engine& engine, const Ref<GameObject>& loadingOverlay,
                        const std::string& scene) {
    setShown(loadingOverlay, true);
    if (LoadingManager* loader = LoadingManager::instance.get()) {
        loader->LoadLevel(scene);
        // Returning here keeps the direct load below from starting the same scene a second time.
        return;
    }
    // A screen without a loader would leave its overlay up over a screen that never changes.
    platform::log::error("menus: no loader in scene '" + engine.activeSceneName() + "'; loading '" +
                         scene + "' without the loading screen");
    engine.loadSceneAsync(scene);
}

}  // namespace mudlark::menus
