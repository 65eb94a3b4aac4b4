/*
 * Runs the level screen from two stored numbers: the highest unlocked level, which decides the
 * opening page and the button marks, and the chosen level, which Play turns into a driving scene.
 * onEnable lays out the pages, marks the buttons and stores the highest level as the choice;
 * LevelNo replaces that choice or raises the lock dialog. The arrows move only the page index and
 * the pages, never the choice. Level numbers start at 1 while buttons, objectives and pages are
 * indexed from 0, so levelButton and describe do the conversion and the bounds check.
 */
#include "menus/LevelSelection.h"

#include "ads/AdsLoader.h"
#include "menus/BubbleFast.h"
#include "menus/MenuCommon.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

namespace {

// The highest level of each of the first three pages; the fourth holds the rest.
constexpr int LastLevelOfPage[] = {4, 8, 12};

// Accepts a null button, as do the two helpers below, so callers can pass on levelButton's result
// without testing it.
void setLabel(GameObject* button, const char* text) {
    if (GameObject* label = button ? button->child(LevelSelection::LabelChild) : nullptr)
        if (auto* t = label->getComponent<platform::Text>())
            t->text = text;
}

void setChildShown(GameObject* button, size_t child, bool shown) {
    if (GameObject* c = button ? button->child(child) : nullptr)
        c->setActive(shown);
}

void setPulse(GameObject* button, bool on) {
    if (auto* pulse = button ? button->getComponent<BubbleFast>() : nullptr)
        pulse->setEnabled(on);
}

}  // namespace

// Level 1 maps to entry 0. Level 0, a negative level or one past the list gives null.
GameObject* LevelSelection::levelButton(int level) const {
    if (level < 1 || size_t(level) > LevelBtns.size())
        return nullptr;
    return LevelBtns[size_t(level - 1)].get();
}

void LevelSelection::slidePage(size_t page, float x, float seconds) {
    if (page >= chapters.size())
        return;
    GameObject* p = chapters[page].get();
    auto* rect = p ? p->getComponent<platform::RectTransform>() : nullptr;
    auto* tweens = engine().service<platform::TweenSystem>();
    if (!rect)
        return;
    // Without a tween service the page jumps straight to its target, so paging still works but
    // does not animate.
    if (!tweens) {
        rect->anchoredPosition = {x, 0, 0};
        return;
    }
    tweens->moveAnchored(*rect, {x, 0, 0}, seconds, platform::easeSpring, platform::TimeBase::Real);
}

// A level without an objective text, or a missing typer, leaves the description as it was.
void LevelSelection::describe(int level) {
    if (Typing1* typer = MissionDescription.get();
        typer && level >= 1 && size_t(level) <= ObjectivesOfMission.size())
        typer->Typer(ObjectivesOfMission[size_t(level - 1)], menus::TyperStartSeconds);
}

void LevelSelection::onEnable() {
    auto& store = engine().prefs();
    // Caps a stored value above the last level before anything below reads it, because the page
    // choice and the marking loop both depend on it.
    if (store.getInt(prefs::UnlockedLevel, 0) > prefvalues::LastLevel)
        store.setInt(prefs::UnlockedLevel, prefvalues::LastLevel);

    engine().time().setTimeScale(1);
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner();
    engine().app().setNeverSleep(true);
    if (platform::Text* label = LevelCashText.get())
        label->text =
            menus::cashLabel(store.getInt(prefs::TotalEarning, 0), menus::CashSuffixCapital);
    // Published on each enable; the back-key handler reaches this screen's flag, dialog and
    // overlay through this slot.
    instance = this;
    menus::applyAudioCarriers(engine(), musicSource, soundSource);

    // A page's place on the canvas is its rectangle's anchored position.
    for (auto& page : chapters)
        if (GameObject* p = page.get())
            if (auto* rect = p->getComponent<platform::RectTransform>())
                rect->anchoredPosition = {PageWaitingX, 0, 0};

    // The page of the highest unlocked level slides in; the pages before it slide out left.
    const auto unlocked = [&store] { return store.getInt(prefs::UnlockedLevel, 0); };
    // Picks the first page whose last level is not below the unlocked one. Unlocked 4 opens page
    // 0, 5 opens page 1, 12 opens page 2 and 13 falls through to page 3. Pages after the chosen
    // one stay parked on the right, and count must equal the index of the page slid in, since the
    // arrows continue from it.
    if (unlocked() <= LastLevelOfPage[0]) {
        menus::setInteractable(Leftbtn, false);
        slidePage(0, PageOnScreenX, OpenSlideSeconds);
        count = 0;
    } else if (unlocked() <= LastLevelOfPage[1]) {
        menus::setInteractable(Leftbtn, true);
        menus::setInteractable(rightbtn, true);
        slidePage(0, PageOpenedPastX, OpenSlideSeconds);
        slidePage(1, PageOnScreenX, OpenSlideSeconds);
        count = 1;
    } else if (unlocked() <= LastLevelOfPage[2]) {
        menus::setInteractable(Leftbtn, true);
        menus::setInteractable(rightbtn, true);
        slidePage(0, PageOpenedPastX, OpenSlideSeconds);
        slidePage(1, PageOpenedPastX, OpenSlideSeconds);
        slidePage(2, PageOnScreenX, OpenSlideSeconds);
        count = 2;
    } else {
        menus::setInteractable(Leftbtn, true);
        menus::setInteractable(rightbtn, false);
        for (size_t page = 0; page < 3; ++page)
            slidePage(page, PageOpenedPastX, OpenSlideSeconds);
        slidePage(3, PageOnScreenX, OpenSlideSeconds);
        count = 3;
    }

    // A fresh store holds no unlocked level, so the first one is unlocked here, before the marking
    // below reads the value again.
    if (store.getInt(prefs::UnlockedLevel, 0) == 0)
        store.setInt(prefs::UnlockedLevel, prefvalues::FirstLevel);

    const int highest = store.getInt(prefs::UnlockedLevel, 0);
    // The loop labels the highest level as completed too, and the lines after it overwrite that
    // label, so they must stay in this order. With 6 unlocked, buttons 1 to 6 lose their lock, 1
    // to 5 read as completed and 6 as new.
    for (int i = 0; i < highest; ++i) {
        GameObject* button = levelButton(i + 1);
        setChildShown(button, LockChild, false);
        setLabel(button, CompletedLabel);
    }
    GameObject* newest = levelButton(highest);
    setPulse(newest, true);
    setLabel(newest, NewLabel);
    setChildShown(newest, ChosenChild, true);
    describe(highest);
    if (platform::Button* p = play.get())
        p->interactable = true;
    // Stored as the choice right away, so pressing Play without tapping a level starts the highest
    // one.
    store.setInt(prefs::Level, highest);
}

void LevelSelection::onUpdate() {
    if (platform::Text* label = LevelCashText.get())
        label->text = menus::cashLabel(engine().prefs().getInt(prefs::TotalEarning, 0),
                                       menus::CashSuffixCapital);
}

void LevelSelection::LevelNo(int Levelno) {
    auto& store = engine().prefs();
    const int unlocked = store.getInt(prefs::UnlockedLevel, 0);
    // With 3 levels unlocked, tapping 5 raises the dialog and returns before any mark, description
    // or stored choice changes, so the earlier choice stands.
    if (unlocked < Levelno) {
        IsLocked = true;
        menus::setShown(LockDialoge, true);
        menus::playDialogPop(engine(), LockDialoge);
        return;
    }
    // Clears the old choice by resetting every unlocked button rather than remembering which one
    // was chosen. The new choice is among them, so its pulse and mark have to be switched on after
    // the loop.
    for (int i = 0; i < unlocked; ++i) {
        transform().setLocalScale(platform::Vec3::one());
        GameObject* button = levelButton(i + 1);
        if (!button)
            continue;
        button->transform().setLocalScale(platform::Vec3::one());
        if (button->getComponent<BubbleFast>()) {
            setPulse(button, false);
            setChildShown(button, ChosenChild, false);
        }
    }
    GameObject* chosen = levelButton(Levelno);
    setPulse(chosen, true);
    setChildShown(chosen, ChosenChild, true);
    describe(Levelno);
    if (platform::Button* p = play.get())
        p->interactable = true;
    // Playbtn reads this key when pressed; the choice is kept nowhere else in this class.
    store.setInt(prefs::Level, Levelno);
    platform::log::info(LevelChosenLog);
}

// Clears the same flag and dialog as the back key's lock step in CashText.
void LevelSelection::LockOk() {
    menus::setShown(LockDialoge, false);
    IsLocked = false;
}

void LevelSelection::LeftFun() {
    if (count > 0) {
        // The index moves first, so count + 1 is the page leaving to the right and count the page
        // coming in. From page 2 this parks page 2 and shows page 1; the early return then keeps
        // the left arrow usable. On reaching page 0, or when already there, control falls through
        // and the left arrow is switched off.
        --count;
        slidePage(size_t(count + 1), PageWaitingX, ArrowSlideSeconds);
        slidePage(size_t(count), PageOnScreenX, ArrowSlideSeconds);
        menus::setInteractable(rightbtn, true);
        if (count > 0)
            return;
    }
    menus::setInteractable(Leftbtn, false);
    menus::setInteractable(rightbtn, true);
}

void LevelSelection::RightFun() {
    const int pages = int(chapters.size());
    // The page leaving goes out to the left, the next one comes in. With four pages, a press on
    // page 2 makes count 3, which also meets the last-page test below and disables the right
    // arrow. On the last page nothing slides.
    if (count + 1 < pages) {
        ++count;
        slidePage(size_t(count - 1), PageLeftX, ArrowSlideSeconds);
        slidePage(size_t(count), PageOnScreenX, ArrowSlideSeconds);
        menus::setInteractable(Leftbtn, true);
    }
    if (count == pages - 1) {
        menus::setInteractable(Leftbtn, true);
        menus::setInteractable(rightbtn, false);
    }
}

void LevelSelection::Playbtn() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    // The stored level is read at the moment of the press, so the latest accepted tap decides the
    // scene.
    menus::leaveThroughLoader(
        engine(), Loading, scenes::drivingSceneForLevel(engine().prefs().getInt(prefs::Level, 0)));
}

void LevelSelection::Back() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->HideBanner();
    // Written before the loader starts, in the same order as the back key's leaveTo.
    engine().prefs().setString(prefs::GamePlay, prefvalues::NotGame);
    menus::leaveThroughLoader(engine(), Loading, scenes::ModeSelection);
}

void LevelSelection::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

// The page index goes through privateField because it is a private member; the static instance is
// reported separately by visitClass.
void LevelSelection::visit(platform::Visitor& v) {
    v.field("Loading", Loading);
    v.field("LevelBtns", LevelBtns);
    v.field("ObjectivesOfMission", ObjectivesOfMission);
    v.field("MissionDescription", MissionDescription);
    v.field("LockDialoge", LockDialoge);
    v.field("chapters", chapters);
    v.privateField("count", count);
    v.field("IsLocked", IsLocked);
    v.field("Leftbtn", Leftbtn);
    v.field("rightbtn", rightbtn);
    v.field("play", play);
    v.field("LevelCashText", LevelCashText);
    v.field("musicSource", musicSource);
    v.field("soundSource", soundSource);
    v.operation("LevelNo", [this](int level) { LevelNo(level); });
    v.operation("LockOk", [this] { LockOk(); });
    v.operation("LeftFun", [this] { LeftFun(); });
    v.operation("RightFun", [this] { RightFun(); });
    v.operation("Playbtn", [this] { Playbtn(); });
    v.operation("Back", [this] { Back(); });
}

}  // namespace mudlark
