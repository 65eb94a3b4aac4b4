// The cross-promotion window: shows the icon of one of the publisher's other apps, picked at
// random from the cached descriptor, and opens that app's store page from its play button.
//
// On its first frame the window starts from the cache when there is one (so it fills at once)
// and checks the descriptor address for a newer version once per run of the app; with no
// usable cache it downloads the descriptor first. A downloaded descriptor replaces the cache
// only when its version is higher: surplus icon files are deleted, the descriptor file is
// written, the descriptor in memory replaced, and every icon downloaded again, one at a time
// in app order. Everything here is downloaded text and is treated as outside input (see
// AppItem). Routines run on this component and stop with its scene.
//
// Settings: "crossPromo.descriptorUrl" (configFileUrl), "crossPromo.logOn" (logOn: write the
// informational lines) and "storeDetailsUrl" (the store page address an app's encoded
// identifier is appended to). Log lines start with "SelfCrossPromo: ".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crosspromo/AppItem.h"
#include "crosspromo/CrossPromoDescriptor.h"
#include "platform/core/Component.h"
#include "platform/json/Json.h"
#include "platform/time/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace mudlark {

class SelfCrossPromotionHandler : public platform::Component {
public:
    static constexpr const char* KEY_VERSION = "Version";
    static constexpr const char* KEY_APPLIST = "AppsList";
    static constexpr const char* KEY_IOS = "-iOS";
    static constexpr const char* KEY_ANDROID = "-Android";

    bool logOn = false;
    std::string configFileUrl;
    platform::Ref<platform::Image> PromoImage;
    platform::Ref<platform::Button> PlayBtn;
    platform::Ref<platform::Button> OkBtn;
    platform::Ref<platform::GameObject> PromoWindow;

    // The settings the window reads when it is created.
    // The most apps a descriptor may promote; later entries are ignored.
    static constexpr int MaxApps = 32;
    static constexpr const char* DescriptorUrlSetting = "crossPromo.descriptorUrl";
    static constexpr const char* LogOnSetting = "crossPromo.logOn";
    static constexpr const char* StoreDetailsUrlSetting = "storeDetailsUrl";

    // One app object of the descriptor: its "AppTitle", "IconUrl" and "Id" texts.
    static AppItem parseItem(const platform::JsonValue& node);
    // The descriptor in `json`; none (and "SelfCrossPromo: Json parse error") when the text is
    // not JSON, the Android app list is missing or not a list, or "Version" is not a 32-bit
    // integer. An absent "Version" reads as 0.
    static std::optional<CrossPromoDescriptor> parseResponse(std::string_view json);

    // _currentDesc = the cached descriptor file parsed (none when it is missing or does not
    // parse).
    void loadConfig();
    // Marks this run's check as made and starts DownloadJsonDescriptor.
    void checkForUpdates();
    // Downloads configFileUrl and, when that works, runs updateMoreAppsPage on the text.
    platform::Routine DownloadJsonDescriptor();
    // Accepts a downloaded descriptor into the cache when it parses and is new, then runs
    // updateUI on it.
    platform::Routine updateMoreAppsPage(std::string responseJson);
    // Downloads the icon of app `index` into its file; produces true when the file was written.
    platform::Routine downloadImage(int index);
    // Fetches the icons that are needed (all of them when forceReplace), picks and shows an
    // app, adds its store page to the play button, and starts this run's check for a newer
    // descriptor when none has been made yet.
    platform::Routine updateUI(bool forceReplace);
    // An action that opens the store page of the app `id` (storeDetailsUrl + encoded id).
    std::function<void()> getBtnAction(const std::string& id);

    void onCreate() override;
    void onStart() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    std::optional<CrossPromoDescriptor> _currentDesc;
    static inline bool _updatesChecked = false;
    int randomNumberofApps = 0;
    std::string id;
    bool windowOpened_ = false;
    // Why the last icon download failed without any answer from a server (timed out, could
    // not connect, offline): empty when none has. The other icons would fail the same way.
    std::string iconTransportFailure_;

    void info(const std::string& text) const;
    // Shows the icon of app `index` in PromoImage, or nothing when there is no usable icon.
    void showIcon(int index);
};

}  // namespace mudlark
