// The settings panel inside the menus' settings dialog: the opening state, previewing the
// graphics level, sound and music switches with save and cancel, closing with the back key.
#include "menus/CashText.h"
#include "menus/GameSettingsManager.h"
#include "menus/MenuFixture.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "state/PrefKeys.h"

namespace mudlark::testing {
namespace {

// Prefix for the paths below the panel; it ends in a slash. The callers wrap it in std::string
// because two plain C strings cannot be joined with +.
const char* const Row = "Canvas/SettingDialog/Panel/";

class SettingsTest : public MenuTest {
protected:
    // The base set-up runs first because it prepares the menu state that setPref() then changes.
    // The preference is in place before any scene opens.
    void SetUp() override {
        MenuTest::SetUp();
        setPref(prefs::Privacy, 1);
    }
    // Goes through the real settings button rather than calling the dialog. The extra frame
    // matters for the arrows, which follow the level on the next frame and not in the click. It
    // returns void because ASSERT_TRUE leaves with a plain return.
    void openPanel() {
        open("Mode Selection");
        ASSERT_TRUE(click("Canvas/SettingsBtn"));
        frames(1);
    }
    GameSettingsManager& panel() { return *GameSettingsManager::instance; }
    std::string graphics() {
        return component<platform::Text>(std::string(Row) + "GraphicsRow/Value")->text;
    }
    bool arrow(const char* name) {
        return component<platform::Button>(std::string(Row) + "GraphicsRow/" + name)->interactable;
    }
    bool glow(const char* row, const char* button) {
        return shown(std::string(Row) + row + "/" + button + "/Glow");
    }
    // The level last handed to the application, which is separate from the stored preference;
    // comparing the two tells a preview from a save.
    int quality() { return engine->app().lastAppliedQuality(); }
};

// With nothing stored the level reads as 0, which is Low. At that end only the right arrow can be
// pressed.
TEST_F(SettingsTest, AFreshInstallOpensOnLowWithSoundAndMusicOn) {
    openPanel();
    EXPECT_EQ(graphics(), "Low");
    EXPECT_EQ(quality(), 0);
    EXPECT_FALSE(arrow("Left"));
    EXPECT_TRUE(arrow("Right"));
    EXPECT_TRUE(glow("SoundRow", "On"));
    EXPECT_FALSE(glow("SoundRow", "Off"));
    EXPECT_TRUE(glow("MusicRow", "On"));
    EXPECT_TRUE(shown("MenuMusic"));
    EXPECT_TRUE(shown("MenuSound"));
}

TEST_F(SettingsTest, TwoPressesRightReachHighApplyingEachLevelAtOnce) {
    openPanel();
    ASSERT_TRUE(click(std::string(Row) + "GraphicsRow/Right"));
    EXPECT_EQ(graphics(), "Medium");
    EXPECT_EQ(quality(), 1);
    // Label and quality change within the click, but the arrows are refreshed by the panel's next
    // frame, so they are read after it.
    frames(1);
    EXPECT_TRUE(arrow("Left"));
    EXPECT_TRUE(arrow("Right"));
    ASSERT_TRUE(click(std::string(Row) + "GraphicsRow/Right"));
    EXPECT_EQ(graphics(), "High");
    EXPECT_EQ(quality(), 2);
    frames(1);
    EXPECT_FALSE(arrow("Right"));
    // click() returns false for a button that is not interactable, so a third press cannot push
    // the level past 2.
    EXPECT_FALSE(click(std::string(Row) + "GraphicsRow/Right"));
    EXPECT_EQ(pref(prefs::Graphics), 0) << "nothing is stored before a save";
}

TEST_F(SettingsTest, MusicOffThenCancelBringsTheMusicBackAndStoresNothing) {
    openPanel();
    ASSERT_TRUE(click(std::string(Row) + "MusicRow/Off"));
    EXPECT_FALSE(shown("MenuMusic"));
    EXPECT_TRUE(glow("MusicRow", "Off"));
    EXPECT_FALSE(glow("MusicRow", "On"));
    ASSERT_TRUE(click(std::string(Row) + "Cancel"));
    EXPECT_TRUE(shown("MenuMusic"));
    EXPECT_FALSE(shown("Canvas/SettingDialog"));
    // Asks for the key and not for the value: a missing number reads as 0, which is also what a
    // save with the music on writes.
    EXPECT_FALSE(engine->prefs().hasKey(prefs::Music));
}

// The switches store 0 for on and 1 for off. Music was not touched, yet the save writes it too, as
// the key test shows.
TEST_F(SettingsTest, SoundOffThenSaveStoresAllThreeAndKeepsTheSoundOff) {
    openPanel();
    ASSERT_TRUE(click(std::string(Row) + "GraphicsRow/Right"));
    ASSERT_TRUE(click(std::string(Row) + "SoundRow/Off"));
    ASSERT_TRUE(click(std::string(Row) + "Save"));
    EXPECT_EQ(pref(prefs::Sound), 1);
    EXPECT_EQ(pref(prefs::Graphics), 1);
    EXPECT_EQ(pref(prefs::Music), 0);
    EXPECT_TRUE(engine->prefs().hasKey(prefs::Music));
    EXPECT_FALSE(shown("MenuSound"));
    EXPECT_EQ(quality(), 1);
    EXPECT_FALSE(shown("Canvas/SettingDialog"));
    EXPECT_FALSE(field(*CashText::instance, "issetting").asBool());
    // The next opening reads the store afresh.
    ASSERT_TRUE(click("Canvas/SettingsBtn"));
    // Checked without running a frame in between, so the panel must load the stored values during
    // the opening click.
    EXPECT_EQ(panel().soundsValue, 1);
    EXPECT_EQ(graphics(), "Medium");
}

// Level 1 is stored and 2 is only previewed. The back key must therefore undo the preview in the
// application and in the label, not just hide the dialog.
TEST_F(SettingsTest, ClosingWithTheBackKeyAppliesTheStoredLevelAgain) {
    setPref(prefs::Graphics, 1);
    openPanel();
    panel().SetGfxRight();
    EXPECT_EQ(quality(), 2);
    back();
    EXPECT_EQ(quality(), 1);
    EXPECT_EQ(graphics(), "Medium");
    EXPECT_FALSE(shown("Canvas/SettingDialog"));
    EXPECT_EQ(pref(prefs::Graphics), 1);
}

TEST_F(SettingsTest, AStoredLevelOutsideTheRangeLeavesTheLabelButIsStillApplied) {
    setPref(prefs::Graphics, 5);
    // Starts capturing before the panel opens, because the stored level is applied, and logged,
    // during the opening.
    platform::LogCapture log;
    openPanel();
    EXPECT_EQ(graphics(), "Low") << "the scene's text";
    EXPECT_TRUE(log.contains("quality level 5"));
    frames(1);
    // Level 5 is neither the lowest (0) nor the highest (2), so neither arrow is switched off.
    EXPECT_TRUE(arrow("Left"));
    EXPECT_TRUE(arrow("Right"));
}

// The value 4 matches neither switch position: both glows go out and the sound object stays as it
// was, but the number is kept as the pending choice.
TEST_F(SettingsTest, SwitchValuesOtherThanOnAndOffAreOnlyRemembered) {
    openPanel();
    panel().SetSound(4);
    EXPECT_FALSE(glow("SoundRow", "On"));
    EXPECT_FALSE(glow("SoundRow", "Off"));
    EXPECT_TRUE(shown("MenuSound"));
    EXPECT_EQ(panel().soundsFinal_Value, 4);
    platform::LogCapture log;
    panel().SetMusic(1);
    EXPECT_TRUE(log.contains("Music Value1"));
}

}  // namespace
}  // namespace mudlark::testing
