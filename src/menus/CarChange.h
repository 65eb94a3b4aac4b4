// The vehicle garage: browse the showroom one vehicle at a time, see its four stat bars and its
// price, buy it with earned cash, select an owned one and go on to mode selection.
//
// Vehicle 1 is always owned; ownership of vehicle N is the key "Vehicle" + N. The arrows, the
// lock state and the cash label are recomputed every frame. The purchase dialogs' flags are
// read and cleared by the back key (CashText); the settings and free-cash dialogs are CashText's.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace mudlark {

class CarChange : public platform::Component {
public:
    platform::Ref<platform::Text> totalEarningTxt;
    platform::Ref<platform::Text> PriceTxt;
    int activeObjectIdx = 0;  // the vehicle on show; index i is vehicle number i + 1
    platform::Ref<platform::GameObject> rightButton;
    platform::Ref<platform::GameObject> leftButton;
    platform::Ref<platform::GameObject> SelectBtn;
    platform::Ref<platform::GameObject> BuyBtn;
    std::vector<platform::Ref<platform::GameObject>> vehicleList;
    platform::Ref<platform::GameObject> musicSource;
    platform::Ref<platform::GameObject> soundSource;
    platform::Ref<platform::GameObject> unlockDialog;
    platform::Ref<platform::GameObject> insuficientCash;
    // Stat bars drawn through their fill: 0 speed, 1 acceleration, 2 handling, 3 grip.
    std::vector<platform::Ref<platform::Image>> details;
    // Per vehicle, indexed like vehicleList. Stats are 0..100.
    std::vector<int> Price;
    std::vector<int> Speed;
    std::vector<int> Acceleration;
    std::vector<int> Handle;
    std::vector<int> Grip;
    bool IsInsufficient = false;  // the not-enough-cash dialog is up
    bool IsUnlock = false;        // the purchase confirmation is up
    static inline platform::Ref<CarChange> instance;
    platform::Ref<platform::GameObject> Loading;

    static constexpr const char* PriceSuffix = "xp's";
    static constexpr const char* OwnedLabel = "Owned";

    void LeftFun();
    void RightFun();
    void SelectBtnFunc();
    void UnlockOk();
    void UnlockNo();
    void InsufficientCashOk();
    void BackButtonFun();
    // Opens a purchase dialog without setting its flag (strictly more cash than the price).
    void showDialogs();
    // Buys without a confirmation when the cash covers the price.
    void unlockFunction();
    void setLeftRightButtons(int number, int min, int max);
    void setLocks();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    int vehicleCount() const { return int(vehicleList.size()); }
    int priceOf(int index) const;
    void refreshDetails();
    void showOnly(int index);
    void writeCash(const char* suffix);
};

}  // namespace mudlark
