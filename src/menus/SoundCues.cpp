/*
 * Turns button clicks and requests by clip name into one-shot sounds on the AudioSource beside the
 * component. Both paths end in cue, which applies the "Sound" preference. Enabling makes the
 * component the class-wide instance and hooks it into the UI's clicks; disabling unhooks it.
 */
#include "menus/SoundCues.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "state/PrefKeys.h"

namespace mudlark {

platform::Ref<SoundCues> SoundCues::instance;

namespace {

// A button whose scene bindings play a sound source already clicks by itself.
bool playsItsOwnSound(const platform::Button& button) {
    // A binding whose target is unset or of another type gives a null cast and does not count, so
    // such a button still gets the shared click.
    for (const platform::ActionBinding& b : button.onClick)
        if (b.operation == "play" && dynamic_cast<platform::AudioSource*>(b.target.get()))
            return true;
    return false;
}

}  // namespace

void SoundCues::play(platform::Engine& engine, const std::string& clip) {
    SoundCues* cues = instance.get();
    // The static is shared by the whole process, so a cue asked for by one engine must not sound
    // through another's scene.
    if (cues && cues->gameObject().engine() == &engine)
        cues->cue(clip);
}

void SoundCues::cue(const std::string& clip) {
    if (engine().prefs().getInt(prefs::Sound) != prefvalues::On)
        return;
    if (auto* source = gameObject().getComponent<platform::AudioSource>())
        source->playOneShot(clip);
}

void SoundCues::onEnable() {
    instance = this;
    if (auto* ui = engine().service<platform::UiSystem>())
        clickObserver_ = ui->addClickObserver([this](platform::Button& button) {
            if (!playsItsOwnSound(button))
                cue(clickClip);
        });
}

// The observer captures `this`, so it has to be removed before the component goes away.
void SoundCues::onDisable() {
    if (auto* ui = engine().service<platform::UiSystem>())
        ui->removeClickObserver(clickObserver_);
    clickObserver_ = 0;
}

void SoundCues::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void SoundCues::visit(platform::Visitor& v) {
    v.field("clickClip", clickClip);
}

}  // namespace mudlark
