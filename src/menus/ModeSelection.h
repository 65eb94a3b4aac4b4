// The mode screen: career (timed levels) or free roam. The chosen mode pulses, carries its
// chosen mark and has its description typed out; Play leaves for level selection or the
// free-roam map, Back for the garage.
//
// The screen opens on the stored mode, free mode when neither is stored, so it never shows one
// choice and acts on another; "Mode" is written when a mode button is pressed. Play with
// neither mode stored takes the screen at its word: it stores and starts free mode, the one
// shown as chosen. Dialogs and the back key belong to CashText.
#pragma once

#include <string>
#include <vector>

#include "menus/Typing1.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace mudlark {

class ModeSelection : public platform::Component {
public:
    // Each mode button carries a BubbleFast; its child 1 is the chosen mark.
    platform::Ref<platform::GameObject> CareerModeBtn;
    platform::Ref<platform::GameObject> FreeModebtn;
    platform::Ref<platform::GameObject> Loading;
    platform::Ref<platform::GameObject> PlayBtn;
    platform::Ref<platform::Text> EarningText;
    platform::Ref<platform::GameObject> musicSource;
    platform::Ref<platform::GameObject> soundSource;
    // Entry 0 describes free mode, entry 1 career mode.
    std::vector<std::string> ObjectivesOfMission;
    platform::Ref<Typing1> MissionDescription;
    static inline platform::Ref<ModeSelection> instance;

    static constexpr size_t FreeModeEntry = 0;
    static constexpr size_t CareerModeEntry = 1;
    static constexpr size_t ChosenMarkChild = 1;

    void FreeMode();
    void CareerMode();
    void Playbtn();
    void Back();

    void onCreate() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void describe(size_t entry);
};

}  // namespace mudlark
