// The main menu screen: the cash label, the privacy-policy panel, the outbound links and Play.
//
// Its dialogs (settings, free cash, exit) and the back key belong to CashText. Play leaves for
// the garage through the loading screen. The three addresses are build settings: this game's
// store page ("storeDetailsUrl" + the encoded "appIdentifier"), the publisher's page
// ("developerPageUrl") and the privacy page ("privacyPolicyUrl").
#pragma once

#include <string>

#include "platform/app/AppServices.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace mudlark {

class MainMenu : public platform::Component {
public:
    platform::Ref<platform::GameObject> Loading;
    platform::Ref<platform::GameObject> PrivacyPolicy;
    platform::Ref<platform::GameObject> HandImage;
    static inline platform::Ref<MainMenu> instance;
    platform::Ref<platform::Text> EarningText;
    platform::Ref<platform::GameObject> musicSource;
    platform::Ref<platform::GameObject> soundSource;

    void Play();
    void RateUs();
    void MoreApp();
    void websiteLink();
    void PrivacyPolicyOpen();
    void AcceptFunc();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

    // The store page of this game: "storeDetailsUrl" followed by the encoded "appIdentifier".
    static std::string storePageUrl(const platform::AppServices& app);

private:
    void writeCash();
    void openSetting(const char* key);
};

}  // namespace mudlark
