/*
 * Binds each front-end menu component type to the name the registry knows it by. Types that
 * publish a class-wide `instance` also hand over an accessor for it; the rest are registered by
 * name alone. Nothing is constructed here.
 */
#include "menus/Registration.h"

#include "menus/BubbleFast.h"
#include "menus/CamLerp.h"
#include "menus/CarChange.h"
#include "menus/CashText.h"
#include "menus/ControlsPage.h"
#include "menus/GameSettingsManager.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/ModeSelection.h"
#include "menus/SoundCues.h"
#include "menus/Typing1.h"
#include "platform/scene/Registry.h"

namespace mudlark {

// The accessors capture nothing and read the static when they are called, so they follow whichever
// component is the current instance rather than the one, if any, live at registration. A component
// without a static `instance` is added with no accessor.
void registerMenuComponents(platform::Registry& registry) {
    registry.add<ControlsPage>("ControlsPage");
    registry.add<MainMenu>("MainMenu").withInstance([] { return MainMenu::instance.get(); });
    registry.add<CashText>("CashText").withInstance([] { return CashText::instance.get(); });
    registry.add<ModeSelection>("ModeSelection").withInstance([] {
        return ModeSelection::instance.get();
    });
    registry.add<Typing1>("Typing1");
    registry.add<BubbleFast>("BubbleFast");
    registry.add<CarChange>("CarChange").withInstance([] { return CarChange::instance.get(); });
    registry.add<CamLerp>("CamLerp");
    registry.add<LevelSelection>("LevelSelection").withInstance([] {
        return LevelSelection::instance.get();
    });
    registry.add<SoundCues>("SoundCues").withInstance([] { return SoundCues::instance.get(); });
    registry.add<GameSettingsManager>("GameSettingsManager").withInstance([] {
        return GameSettingsManager::instance.get();
    });
}

}  // namespace mudlark
