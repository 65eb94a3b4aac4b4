/*
 * Keeps two sets of values apart: those read from the store when the panel is enabled, and the
 * Final ones a save will write. The arrows and switches apply their effect at once and record it
 * in the Final set, leaving the store alone. Saving writes that set and applies it again, while
 * cancelling applies the values read at opening. Both go through showAndApply, so highlights,
 * audio carriers, quality label and quality level are refreshed together.
 */
#include "menus/GameSettingsManager.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

namespace {

void setAll(std::vector<Ref<GameObject>>& objects, bool active) {
    for (auto& o : objects)
        if (GameObject* g = o.get())
            g->setActive(active);
}

void setElement(std::vector<Ref<GameObject>>& objects, size_t i, bool active) {
    if (i < objects.size())
        if (GameObject* g = objects[i].get())
            g->setActive(active);
}

// Switches the whole object that carries the source, not just the source, so anything else on that
// object goes on and off with it.
void setCarrier(Ref<platform::AudioSource>& source, bool on) {
    if (platform::AudioSource* s = source.get())
        s->gameObject().setActive(on);
}

// Shows `value` on a pair of highlights and switches the carrier: on lights element 0, off
// element 1; any other value leaves both highlights off and the carrier as it is.
void showSwitch(std::vector<Ref<GameObject>>& glow, Ref<platform::AudioSource>& carrier,
                int value) {
    // Clearing both first keeps two highlights from being lit at once: going from 0 to 1, element
    // 0 goes dark here and only element 1 is lit below.
    setAll(glow, false);
    if (value == prefvalues::Off) {
        setElement(glow, 1, true);
        setCarrier(carrier, false);
    } else if (value == prefvalues::On) {
        setElement(glow, 0, true);
        setCarrier(carrier, true);
    }
}

}  // namespace

void GameSettingsManager::onCreate() {
    instance = this;
}

void GameSettingsManager::onEnable() {
    const auto& store = engine().prefs();
    // A setting never stored reads as 0, which means Low, sound on and music on. The Final values
    // start equal to the stored ones, so a save after touching only the music writes the other two
    // back as they were.
    gfxValue = graphicsFinal_Value = store.getInt(prefs::Graphics, 0);
    soundsValue = soundsFinal_Value = store.getInt(prefs::Sound, 0);
    musicValue = musicFinal_Value = store.getInt(prefs::Music, 0);
    // The arrows count from this level, so it has to restart from the stored one at each opening.
    tempValueofGraphics = gfxValue;
    CheckSettings();
}

void GameSettingsManager::onUpdate() {
    // Run each frame instead of from the arrow handlers, so the buttons follow the level however
    // it was set, including by onEnable.
    SetLeftRightButtonsOfGfx(tempValueofGraphics, MinGraphics, MaxGraphics);
}

void GameSettingsManager::showGraphicsLabel(int level) {
    // Guards the array index as well: a level outside 0..2 leaves the previous text standing.
    if (level >= MinGraphics && level <= MaxGraphics)
        if (platform::Text* label = gfxText.get())
            label->text = GraphicsLabels[level];
}

void GameSettingsManager::showAndApply(int sound, int music, int graphics) {
    showSwitch(soundsGlow, soundAudioSource, sound);
    showSwitch(musicglow, musicAudioSource, music);
    showGraphicsLabel(graphics);
    // Applied whatever the value; the platform refuses (and logs) a level it does not have.
    engine().app().setQualityLevel(graphics);
}

void GameSettingsManager::CheckSettings() {
    showAndApply(soundsValue, musicValue, gfxValue);
}

void GameSettingsManager::CheckBeforeSavingSettings() {
    showAndApply(soundsFinal_Value, musicFinal_Value, graphicsFinal_Value);
}

void GameSettingsManager::SetLeftRightButtonsOfGfx(int number, int min, int max) {
    platform::Button* left = leftGfxButton.get();
    platform::Button* right = rightGfxButton.get();
    // With limits 0 and 2, level 0 disables left and enables right, level 1 enables both, and
    // level 2 enables left and disables right. Each case sets both buttons, so moving off a limit
    // brings the disabled arrow back.
    if (number != min && number != max) {
        if (left)
            left->interactable = true;
        if (right)
            right->interactable = true;
    }
    if (number == min) {
        if (right)
            right->interactable = true;
        if (left)
            left->interactable = false;
    }
    if (number == max) {
        if (left)
            left->interactable = true;
        if (right)
            right->interactable = false;
    }
}

// The arrows do not check bounds: the per-frame arrow rule keeps the level within 0..2.
void GameSettingsManager::SetGfxRight() {
    // From level 1 this gives 2: the label reads High, level 2 is applied and becomes the value to
    // save, and the next onUpdate disables the right arrow.
    ++tempValueofGraphics;
    showGraphicsLabel(tempValueofGraphics);
    engine().app().setQualityLevel(tempValueofGraphics);
    graphicsFinal_Value = tempValueofGraphics;
}

void GameSettingsManager::SetGfxLeft() {
    // From level 2 this gives 1, which is neither limit, so the next onUpdate enables both arrows
    // again.
    --tempValueofGraphics;
    showGraphicsLabel(tempValueofGraphics);
    engine().app().setQualityLevel(tempValueofGraphics);
    graphicsFinal_Value = tempValueofGraphics;
}

void GameSettingsManager::SetSound(int _index) {
    showSwitch(soundsGlow, soundAudioSource, _index);
    // Recorded even when showSwitch ignored the value: 5 leaves both highlights dark and the
    // carrier untouched, yet a save would store 5.
    soundsFinal_Value = _index;
}

void GameSettingsManager::SetMusic(int _index) {
    showSwitch(musicglow, musicAudioSource, _index);
    musicFinal_Value = _index;
    // The text and number are joined without a space, so switching the music off logs "Music
    // Value1".
    platform::log::info(MusicValueLog + std::to_string(_index));
}

void GameSettingsManager::SaveSettings() {
    auto& store = engine().prefs();
    // All three are written whether or not they changed, which is why onEnable has to fill every
    // Final value first.
    store.setInt(prefs::Graphics, graphicsFinal_Value);
    store.setInt(prefs::Sound, soundsFinal_Value);
    store.setInt(prefs::Music, musicFinal_Value);
    CheckBeforeSavingSettings();
}

void GameSettingsManager::CancelSettings() {
    // The previews never wrote to the store, so there is nothing to undo there; only what is shown
    // and applied has to go back to the values onEnable read.
    CheckSettings();
}

void GameSettingsManager::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void GameSettingsManager::visit(platform::Visitor& v) {
    v.field("musicglow", musicglow);
    v.field("soundsGlow", soundsGlow);
    v.field("gfxText", gfxText);
    v.field("soundAudioSource", soundAudioSource);
    v.field("musicAudioSource", musicAudioSource);
    v.field("gfxValue", gfxValue);
    v.field("soundsValue", soundsValue);
    v.field("musicValue", musicValue);
    v.field("tempValueofGraphics", tempValueofGraphics);
    v.field("leftGfxButton", leftGfxButton);
    v.field("rightGfxButton", rightGfxButton);
    v.field("soundsFinal_Value", soundsFinal_Value);
    v.field("musicFinal_Value", musicFinal_Value);
    v.field("graphicsFinal_Value", graphicsFinal_Value);
    v.operation("SetGfxLeft", [this] { SetGfxLeft(); });
    v.operation("SetGfxRight", [this] { SetGfxRight(); });
    v.operation("SetSound", [this](int i) { SetSound(i); });
    v.operation("SetMusic", [this](int i) { SetMusic(i); });
    v.operation("SaveSettings", [this] { SaveSettings(); });
    v.operation("CancelSettings", [this] { CancelSettings(); });
    v.operation("CheckSettings", [this] { CheckSettings(); });
    v.operation("CheckBeforeSavingSettings", [this] { CheckBeforeSavingSettings(); });
    // By name it takes no arguments and applies the per-frame rule to the level shown.
    v.operation("SetLeftRightButtonsOfGfx", [this] {
        SetLeftRightButtonsOfGfx(tempValueofGraphics, MinGraphics, MaxGraphics);
    });
}

}  // namespace mudlark
