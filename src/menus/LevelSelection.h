// The level screen: fifteen career levels on four chapter pages that slide sideways. It opens
// on the page of the highest unlocked level, marks the levels reached ("COMPLETED", the highest
// "NEW"), pre-selects the highest, types its mission, refuses locked levels with the lock
// dialog and on Play loads the driving scene of the chosen level.
//
// Each level button has three children: 0 its status label, 1 the lock mark, 2 the chosen
// mark; the button carries a BubbleFast. Pages slide with the tween service's spring move on
// real time. The lock dialog's flag is read and cleared by the back key (CashText).
#pragma once

#include <string>
#include <vector>

#include "menus/Typing1.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace mudlark {

class LevelSelection : public platform::Component {
public:
    platform::Ref<platform::GameObject> Loading;
    std::vector<platform::Ref<platform::GameObject>> LevelBtns;  // entry i is level i + 1
    std::vector<std::string> ObjectivesOfMission;                // entry i is level i + 1
    platform::Ref<Typing1> MissionDescription;
    platform::Ref<platform::GameObject> LockDialoge;
    std::vector<platform::Ref<platform::GameObject>> chapters;  // the pages
    bool IsLocked = false;                                      // the lock dialog is up
    static inline platform::Ref<LevelSelection> instance;
    platform::Ref<platform::GameObject> Leftbtn;
    platform::Ref<platform::GameObject> rightbtn;
    platform::Ref<platform::Button> play;
    platform::Ref<platform::Text> LevelCashText;
    platform::Ref<platform::GameObject> musicSource;
    platform::Ref<platform::GameObject> soundSource;

    static constexpr const char* CompletedLabel = "COMPLETED";
    static constexpr const char* NewLabel = "NEW";
    static constexpr const char* LevelChosenLog = "Level Loaded";
    static constexpr size_t LabelChild = 0;
    static constexpr size_t LockChild = 1;
    static constexpr size_t ChosenChild = 2;
    // Page positions (anchored x): waiting on the right, on screen, moved out to the left when
    // the screen opens, and moved out by the arrows.
    static constexpr float PageWaitingX = 2000.f;
    static constexpr float PageOnScreenX = 0.f;
    static constexpr float PageOpenedPastX = -1800.f;
    static constexpr float PageLeftX = -2000.f;
    static constexpr float OpenSlideSeconds = 1.f;
    static constexpr float ArrowSlideSeconds = 0.5f;

    void LevelNo(int Levelno);
    void LockOk();
    void LeftFun();
    void RightFun();
    void Playbtn();
    void Back();

    void onEnable() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    platform::GameObject* levelButton(int level) const;
    void slidePage(size_t page, float x, float seconds);
    void describe(int level);

    int count = 0;  // the page on screen
};

}  // namespace mudlark
