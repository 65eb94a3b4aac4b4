/*
 * Runs the garage screen, where the player browses the vehicles, buys them and picks one to drive.
 * `activeObjectIdx` is the vehicle on show, while cash and ownership live in the preferences,
 * under keys numbered from 1, so index i belongs to key i + 1. The arrow methods change the index
 * and redraw the stats; onUpdate then rewrites the cash label, the arrows and the buy or select
 * button from the store each frame, so a purchase shows up without further calls. Buying normally
 * takes two steps: SelectBtnFunc checks the cash and opens a dialog, and UnlockOk takes the money.
 */
#include "menus/CarChange.h"

#include <iterator>

#include "ads/AdsLoader.h"
#include "menus/MenuCommon.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

namespace {

constexpr int StatScale = 100;  // a stat of 100 fills its bar
// Vehicle indexes whose ownership the fixed keys "Vehicle1".."Vehicle4" cover.
constexpr int FirstFixedKeyIndex = 0;
constexpr int LastFixedKeyIndex = 3;

// An index outside the list reads as 0, so a vehicle with no entry gets an empty bar instead of a
// read past the end.
int statAt(const std::vector<int>& stats, int i) {
    return i >= 0 && size_t(i) < stats.size() ? stats[size_t(i)] : 0;
}

}  // namespace

int CarChange::priceOf(int index) const {
    return statAt(Price, index);
}

void CarChange::onCreate() {
    // The time scale belongs to the whole engine, so a scene left while frozen at 0 would
    // otherwise keep this one frozen too.
    engine().time().setTimeScale(1);
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner_Bottom();
    instance = this;
    engine().app().setNeverSleep(true);
    writeCash(menus::CashSuffixCapital);
    menus::applyAudioCarriers(engine(), musicSource, soundSource);
}

void CarChange::onStart() {
    refreshDetails();
    writeCash(menus::CashSuffixSmall);
    // The first vehicle is granted on each start, so the player has one to select without paying.
    engine().prefs().setInt(prefs::Vehicle1, prefvalues::Owned);
    menus::setShown(leftButton, false);
}

void CarChange::onUpdate() {
    writeCash(menus::CashSuffixSmall);
    setLeftRightButtons(activeObjectIdx, 0, vehicleCount() - 1);
    setLocks();
}

void CarChange::writeCash(const char* suffix) {
    if (platform::Text* label = totalEarningTxt.get())
        label->text = menus::cashLabel(engine().prefs().getInt(prefs::TotalEarning, 0), suffix);
}

// The bars in `details` must stand in the order speed, acceleration, handling, grip, and the loop
// stops at the shorter of the two lists. A stat of 65 fills 65 / 100 = 0.65 of its bar. The price
// written here is replaced by the owned label in setLocks if the vehicle has been bought.
void CarChange::refreshDetails() {
    const int i = activeObjectIdx;
    const std::vector<int>* stats[] = {&Speed, &Acceleration, &Handle, &Grip};
    for (size_t bar = 0; bar < details.size() && bar < std::size(stats); ++bar)
        if (platform::Image* image = details[bar].get())
            image->setFillAmount(float(statAt(*stats[bar], i)) / float(StatScale));
    if (platform::Text* price = PriceTxt.get())
        price->text = std::to_string(priceOf(i)) + PriceSuffix;
}

// With five vehicles the range is 0 to 4: index 0 shows only the right arrow, 4 only the left one,
// and 1 to 3 show both.
void CarChange::setLeftRightButtons(int number, int min, int max) {
    if (number != min && number != max) {
        menus::setShown(leftButton, true);
        menus::setShown(rightButton, true);
    }
    if (number == min) {
        menus::setShown(leftButton, false);
        menus::setShown(rightButton, true);
    }
    if (number == max) {
        menus::setShown(rightButton, false);
        menus::setShown(leftButton, true);
    }
}

// Ownership is read afresh on each call, so the button follows the store. An unowned vehicle with
// index 0 to 3 shows its price and the buy button; an owned one shows the label and the select
// button.
void CarChange::setLocks() {
    const int i = activeObjectIdx;
    const int owned = engine().prefs().getInt(prefs::vehicleOwnedKey(i + 1), 0);
    if (i >= FirstFixedKeyIndex && i <= LastFixedKeyIndex && owned == 0) {
        if (platform::Text* price = PriceTxt.get())
            price->text = std::to_string(priceOf(i)) + PriceSuffix;
        menus::setShown(SelectBtn, false);
        menus::setShown(BuyBtn, true);
        return;
    }
    if (owned == prefvalues::Owned) {
        if (platform::Text* price = PriceTxt.get())
            price->text = OwnedLabel;
        menus::setShown(SelectBtn, true);
        menus::setShown(BuyBtn, false);
    }
}

// Hiding the whole list first means the previous index need not be known. An index out of range
// leaves nothing shown.
void CarChange::showOnly(int index) {
    for (auto& vehicle : vehicleList)
        menus::setShown(vehicle, false);
    if (index >= 0 && index < vehicleCount())
        menus::setShown(vehicleList[size_t(index)], true);
}

// Going left from 0 wraps to the last vehicle. An empty list gives -1, which statAt and showOnly
// both accept.
void CarChange::LeftFun() {
    if (--activeObjectIdx < 0)
        activeObjectIdx = vehicleCount() - 1;
    refreshDetails();
    showOnly(activeObjectIdx);
}

void CarChange::RightFun() {
    if (++activeObjectIdx >= vehicleCount())
        activeObjectIdx = 0;
    refreshDetails();
    showOnly(activeObjectIdx);
}

// There are three outcomes: an owned vehicle is stored as the choice and the scene is left, an
// affordable one opens the unlock dialog, and any other opens the cash dialog. Cash equal to the
// price is enough. No money is taken here.
void CarChange::SelectBtnFunc() {
    const int n = activeObjectIdx + 1;
    platform::log::info(prefs::vehicleOwnedKey(n));
    auto& store = engine().prefs();
    if (store.getInt(prefs::vehicleOwnedKey(n), 0) == prefvalues::Owned) {
        if (AdsLoader* ads = AdsLoader::front())
            ads->HideBanner();
        store.setInt(prefs::Vehicle, n);
        menus::leaveThroughLoader(engine(), Loading, scenes::ModeSelection);
        return;
    }
    if (store.getInt(prefs::TotalEarning, 0) >= priceOf(n - 1)) {
        IsUnlock = true;
        menus::setShown(unlockDialog, true);
    } else {
        IsInsufficient = true;
        menus::setShown(insuficientCash, true);
    }
}

// Expects the cash to have been checked before the dialog opened, as it subtracts without testing.
// With 5000 in the store and a price of 3000, 2000 remains. The buttons are switched at once,
// without waiting for setLocks in the next frame.
void CarChange::UnlockOk() {
    const int n = activeObjectIdx + 1;
    auto& store = engine().prefs();
    store.setInt(prefs::vehicleOwnedKey(n), prefvalues::Owned);
    IsUnlock = false;
    store.setInt(prefs::TotalEarning, store.getInt(prefs::TotalEarning, 0) - priceOf(n - 1));
    menus::setShown(BuyBtn, false);
    menus::setShown(SelectBtn, true);
    menus::setShown(unlockDialog, false);
}

void CarChange::UnlockNo() {
    IsUnlock = false;
    menus::setShown(unlockDialog, false);
}

void CarChange::InsufficientCashOk() {
    IsInsufficient = false;
    menus::setShown(insuficientCash, false);
}

void CarChange::BackButtonFun() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    // Stored before the scene is left, so the value is in place when the main menu loads.
    engine().prefs().setString(prefs::GamePlay, prefvalues::NotGame);
    menus::leaveThroughLoader(engine(), Loading, scenes::MainMenu);
}

void CarChange::showDialogs() {
    const int i = activeObjectIdx;
    auto& store = engine().prefs();
    // Index 0 never gets the unlock dialog here; its vehicle is granted in onStart.
    if (i >= 1 && i <= LastFixedKeyIndex && store.getInt(prefs::TotalEarning, 0) > priceOf(i) &&
        store.getInt(prefs::vehicleOwnedKey(i + 1), 0) == 0) {
        menus::setShown(unlockDialog, true);
        return;
    }
    menus::setShown(insuficientCash, true);
}

// Buys the shown vehicle directly, leaving the dialogs and their flags alone; setLocks updates the
// buttons on the next frame. Too little cash, or an index outside 1 to 3, changes nothing. Cash
// equal to the price leaves 0.
void CarChange::unlockFunction() {
    const int i = activeObjectIdx;
    if (i < 1 || i > LastFixedKeyIndex)
        return;
    auto& store = engine().prefs();
    const int cash = store.getInt(prefs::TotalEarning, 0);
    if (cash < priceOf(i))
        return;
    store.setInt(prefs::TotalEarning, cash - priceOf(i));
    store.setInt(prefs::vehicleOwnedKey(i + 1), prefvalues::Owned);
}

void CarChange::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void CarChange::visit(platform::Visitor& v) {
    v.field("totalEarningTxt", totalEarningTxt);
    v.field("PriceTxt", PriceTxt);
    v.field("activeObjectIdx", activeObjectIdx);
    v.field("rightButton", rightButton);
    v.field("leftButton", leftButton);
    v.field("SelectBtn", SelectBtn);
    v.field("BuyBtn", BuyBtn);
    v.field("vehicleList", vehicleList);
    v.field("musicSource", musicSource);
    v.field("soundSource", soundSource);
    v.field("unlockDialog", unlockDialog);
    v.field("insuficientCash", insuficientCash);
    v.field("details", details);
    v.field("Price", Price);
    v.field("Speed", Speed);
    v.field("Acceleration", Acceleration);
    v.field("Handle", Handle);
    v.field("Grip", Grip);
    v.field("IsInsufficient", IsInsufficient);
    v.field("IsUnlock", IsUnlock);
    v.field("Loading", Loading);
    // The operations make the methods callable by name. Each holds a plain `this`, so the
    // component must still exist when one is called.
    v.operation("LeftFun", [this] { LeftFun(); });
    v.operation("RightFun", [this] { RightFun(); });
    v.operation("SelectBtnFunc", [this] { SelectBtnFunc(); });
    v.operation("UnlockOk", [this] { UnlockOk(); });
    v.operation("UnlockNo", [this] { UnlockNo(); });
    v.operation("InsufficientCashOk", [this] { InsufficientCashOk(); });
    v.operation("BackButtonFun", [this] { BackButtonFun(); });
    v.operation("showDialogs", [this] { showDialogs(); });
    v.operation("unlockFunction", [this] { unlockFunction(); });
    // By name they take no arguments and do what the garage does every frame.
    v.operation("setLeftRightButtons",
                [this] { setLeftRightButtons(activeObjectIdx, 0, vehicleCount() - 1); });
    v.operation("setLocks", [this] { setLocks(); });
}

}  // namespace mudlark
