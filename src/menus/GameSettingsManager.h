// The settings panel of the menu screens: graphics quality (Low, Medium, High) with two arrows,
// sound effects and music on or off.
//
// Every change is previewed at once (quality level applied, audio carrier switched) but only
// SaveSettings stores it; CancelSettings shows and applies again what was stored when the
// panel opened. The panel lives inside the settings dialog, which the dialog controller opens
// and closes; each opening reads the store afresh. The only place that applies the quality
// level.
#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace mudlark {

class GameSettingsManager : public platform::Component {
public:
    static inline platform::Ref<GameSettingsManager> instance;

    // Highlights: element 0 marks "on", element 1 marks "off".
    std::vector<platform::Ref<platform::GameObject>> musicglow;
    std::vector<platform::Ref<platform::GameObject>> soundsGlow;
    platform::Ref<platform::Text> gfxText;
    // The screen's carriers; each one's object is active while its sound is on.
    platform::Ref<platform::AudioSource> soundAudioSource;
    platform::Ref<platform::AudioSource> musicAudioSource;
    // What the store held when the panel opened.
    int gfxValue = 0;
    int soundsValue = 0;
    int musicValue = 0;
    // The graphics level shown and applied now.
    int tempValueofGraphics = 0;
    platform::Ref<platform::Button> leftGfxButton;
    platform::Ref<platform::Button> rightGfxButton;
    // What a save will store.
    int soundsFinal_Value = 0;
    int musicFinal_Value = 0;
    int graphicsFinal_Value = 0;

    static constexpr int MinGraphics = 0;
    static constexpr int MaxGraphics = 2;
    // The quality names, by level.
    static constexpr const char* GraphicsLabels[] = {"Low", "Medium", "High"};
    // The diagnostic line of a music switch, followed by the value.
    static constexpr const char* MusicValueLog = "Music Value";

    void SetGfxLeft();
    void SetGfxRight();
    // 0 = on, 1 = off; any other value is only remembered for the save.
    void SetSound(int _index);
    void SetMusic(int _index);
    void SaveSettings();
    void CancelSettings();
    void CheckSettings();
    void CheckBeforeSavingSettings();
    void SetLeftRightButtonsOfGfx(int number, int min, int max);

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void showAndApply(int sound, int music, int graphics);
    void showGraphicsLabel(int level);
};

}  // namespace mudlark
