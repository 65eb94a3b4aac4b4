// Registers the front-end menu components: MainMenu, CashText, ModeSelection, Typing1,
// BubbleFast, CarChange, CamLerp, LevelSelection, GameSettingsManager.
#pragma once

namespace mudlark::platform {
class Registry;
}

namespace mudlark {

void registerMenuComponents(platform::Registry& registry);

}  // namespace mudlark
