#include "crosspromo/SelfCrossPromotionHandler.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "crosspromo/RoutineWithData.h"
#include "crosspromo/SelfCrossPromoUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/net/HttpService.h"
#include "platform/net/UrlEncode.h"

namespace mudlark {

namespace {

// A class constant as a field: readable by name, never written.
struct ConstantText {
    const char* text;
};

}  // namespace

}  // namespace mudlark

namespace mudlark::platform {

// Stands ahead of visitClass and visit because a specialisation must be declared before the first
// use that would instantiate the general template.
template <>
struct FieldTraits<mudlark::ConstantText> {
    static Value get(const mudlark::ConstantText& f) { return Value(f.text); }
    static bool set(mudlark::ConstantText&, const Value&, RefResolver*, std::string& e) {
        e = "a constant cannot be written";
        return false;
    }
};

}  // namespace mudlark::platform

namespace mudlark {

using namespace platform;

namespace {

constexpr std::string_view JsonParseError = "SelfCrossPromo: Json parse error";

// A descriptor lists a few apps with three short texts each. Downloaded text past these bounds
// is refused before it costs more than a few milliseconds, whatever it holds.
constexpr platform::JsonLimits DescriptorLimits{
    .maxDepth = 16, .maxStringBytes = 8 * 1024, .maxMembers = 1024, .maxValues = 20'000};
constexpr std::string_view WwwError = "SelfCrossPromo: WWW error: ";
constexpr std::string_view DescriptorDownloaded = "SelfCrossPromo: Descriptor downloaded";
constexpr std::string_view DownloadedDoesNotParse =
    "SelfCrossPromo: Error parsing downloaded descriptor file";
constexpr std::string_view VersionNotNew = "SelfCrossPromo: Downloaded version is not new.";
constexpr std::string_view FirstTimeLoad = "SelfCrossPromo: First time file load";
constexpr std::string_view DescriptorNull = "SelfCrossPromo: desciptor is NULL";
constexpr std::string_view ImageFailed = "SelfCrossPromo: Failded to load image";
constexpr std::string_view GivingUpOnIcons =
    "SelfCrossPromo: the other icons are not fetched this visit: ";
constexpr size_t IconDownloadsAtOnce = 4;
constexpr std::string_view DataPath = "SelfCrossPromo: data path: ";

// Error texts of an icon download that is refused before it starts.
constexpr std::string_view NoIconAddress = "the app has no icon address";
constexpr std::string_view IconNotWebAddress = "the icon address is not an http or https address";

constexpr const char* AppTitleKey = "AppTitle";
constexpr const char* IconUrlKey = "IconUrl";
constexpr const char* IdKey = "Id";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    // The cast is needed because tolower is undefined for negative values, which bytes above 127
    // become where char is signed.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool isWebAddress(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

std::string concat(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}

// A download through the engine's HTTP service; without one, a handle that is already done
// with the error "no download".
DownloadHandle startDownload(Engine& engine, const std::string& url) {
    HttpService* http = engine.service<HttpService>();
    if (!http)
        return {};
    return http->client().get(url);
}

}  // namespace

// No entry is rejected for lacking a text. Dropping one would shift the indices from which the
// icon file names are made.
AppItem SelfCrossPromotionHandler::parseItem(const JsonValue& node) {
    AppItem item;
    item.AppTitle = node[AppTitleKey].asString();
    item.IconUrl = node[IconUrlKey].asString();
    item.Id = node[IdKey].asString();
    return item;
}

std::optional<CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(
    std::string_view json) {
    auto fail = [] {
        log::error(JsonParseError);
        return std::nullopt;
    };
    const JsonParseResult parsed = JsonValue::parse(json, DescriptorLimits);
    if (!parsed.value)
        return fail();
    const JsonValue& root = *parsed.value;

    CrossPromoDescriptor desc;
    const JsonValue version = root[KEY_VERSION];
    if (!version.isNull()) {
        const std::optional<int64_t> v = version.asInt();
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
            return fail();
        desc.Version = int(*v);
    }
    const JsonValue list = root[std::string(KEY_APPLIST) + KEY_ANDROID];
    if (!list.isArray())
        return fail();
    // A descriptor is downloaded text: only the first MaxApps entries are taken, so a hostile or
    // broken list cannot make the window fetch and store an unbounded number of icons.
    const size_t count = std::min(list.size(), size_t(MaxApps));
    desc.AppsCount = int(count);
    desc.Items.reserve(count);
    for (size_t i = 0; i < count; ++i)
        desc.Items.push_back(parseItem(list.at(i)));
    return desc;
}

void SelfCrossPromotionHandler::loadConfig() {
    const std::optional<std::string> text = SelfCrossPromoUtils::Store(engine().app())
                                                .readText(SelfCrossPromoUtils::MORE_APPS_FILENAME);
    // A file that cannot be read and one that does not parse both end as no descriptor, which
    // onStart treats as having no cache.
    _currentDesc = text ? parseResponse(*text) : std::nullopt;
}

void SelfCrossPromotionHandler::checkForUpdates() {
    // Set before the download starts, so the updateUI at the end of that download does not begin
    // another one. A failed download leaves it set.
    _updatesChecked = true;
    startRoutine(DownloadJsonDescriptor());
}

Routine SelfCrossPromotionHandler::DownloadJsonDescriptor() {
    const DownloadHandle www = startDownload(engine(), configFileUrl);
    // The result may be read only after this wait. The handle is a local of the routine, so it
    // stays alive across the pause and for as long as result refers to it.
    co_yield wait::pollable(www);
    const HttpResult& result = www.result();
    if (!result.ok) {
        log::error(concat(WwwError, result.error));
        co_return;
    }
    info(std::string(DescriptorDownloaded));
    co_yield wait::routine(startRoutine(updateMoreAppsPage(result.text())));
}

// The text is taken by value because a routine can outlive the expression that started it; here
// the argument is a temporary made from the download result.
Routine SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
    std::optional<CrossPromoDescriptor> d = parseResponse(responseJson);
    if (!d) {
        log::error(DownloadedDoesNotParse);
        co_return;
    }
    FileStore store = SelfCrossPromoUtils::Store(engine().app());
    const bool fileExists = store.exists(SelfCrossPromoUtils::MORE_APPS_FILENAME);
    bool forceReplace = false;
    if (fileExists && _currentDesc) {
        // An equal version is not new: with version 3 cached, a downloaded 3 stops here and a 4
        // goes on. Stopping also skips updateUI, so the app already picked stays on show.
        if (_currentDesc->Version >= d->Version) {
            info(std::string(VersionNotNew));
            co_return;
        }
        // Icons of apps the new list no longer has.
        for (int i = d->AppsCount; i < _currentDesc->AppsCount; ++i) {
            // With 5 cached apps and 3 new ones, i takes the values 3 and 4. Files 0 to 2 remain
            // until updateUI writes over them.
            const std::string name = SelfCrossPromoUtils::ImageFileName(i);
            if (store.exists(name))
                store.remove(name);
        }
        // The same index may now stand for a different app, so an icon file that exists can no
        // longer be taken as current.
        forceReplace = true;
    } else {
        // No cache, or a cached file that does not parse: a first download. In the second case
        // the icon files on disk belong to a version nobody can read any more, so all of them
        // are fetched again.
        info(std::string(FirstTimeLoad));
        forceReplace = fileExists;
    }
    // Stored exactly as received, so a later loadConfig puts the same text through the same
    // parser.
    store.writeText(SelfCrossPromoUtils::MORE_APPS_FILENAME, responseJson);
    // The old descriptor is needed for the comparison and the removal above, so it is replaced
    // only now. d must not be used after the move.
    _currentDesc = std::move(d);
    co_yield wait::routine(startRoutine(updateUI(forceReplace)));
}

Routine SelfCrossPromotionHandler::downloadImage(int index) {
    std::optional<std::string> url;
    if (_currentDesc && index >= 0 && size_t(index) < _currentDesc->Items.size())
        url = _currentDesc->Items[size_t(index)].IconUrl;

    bool stored = false;
    std::string error;
    if (!url) {
        error = NoIconAddress;
    } else if (!isWebAddress(*url)) {
        error = IconNotWebAddress;
    } else {
        const DownloadHandle www = startDownload(engine(), *url);
        co_yield wait::pollable(www);
        const HttpResult& result = www.result();
        if (!result.ok) {
            error = result.error;
            if (result.status == 0)
                iconTransportFailure_ = result.error;
        } else {
            stored = SelfCrossPromoUtils::Store(engine().app())
                         .writeBytes(SelfCrossPromoUtils::ImageFileName(index), result.bytes);
        }
    }
    if (!error.empty())
        log::error(concat(WwwError, error));
    co_yield stored;
}

Routine SelfCrossPromotionHandler::updateUI(bool forceReplace) {
    if (!_currentDesc) {
        log::error(DescriptorNull);
        co_return;
    }
    AppServices& app = engine().app();
    const FileStore store = SelfCrossPromoUtils::Store(app);
    std::vector<int> wanted;
    for (int i = 0; i < _currentDesc->AppsCount && size_t(i) < _currentDesc->Items.size(); ++i)
        if (forceReplace || !store.exists(SelfCrossPromoUtils::ImageFileName(i)))
            wanted.push_back(i);
    // A few icons at a time, as a browser fetches a page's pictures. An icon that gets no answer
    // at all (a silent or unreachable server) ends the batch: the others would only wait out
    // the same timeout one after another.
    iconTransportFailure_.clear();
    std::vector<std::unique_ptr<RoutineWithData>> running;
    size_t next = 0;
    while (next < wanted.size() || !running.empty()) {
        while (iconTransportFailure_.empty() && running.size() < IconDownloadsAtOnce &&
               next < wanted.size())
            running.push_back(
                std::make_unique<RoutineWithData>(*this, downloadImage(wanted[next++])));
        co_yield wait::frame();
        std::erase_if(running, [](const std::unique_ptr<RoutineWithData>& icon) {
            if (icon->routine.running())
                return false;
            const bool* ok = std::any_cast<bool>(&icon->result);
            if (!ok || !*ok)
                log::error(ImageFailed);
            return true;
        });
        if (!iconTransportFailure_.empty() && (next < wanted.size() || !running.empty())) {
            log::error(concat(GivingUpOnIcons, iconTransportFailure_));
            running.clear();  // stops their routines and drops their downloads
            next = wanted.size();
        }
        if (!_currentDesc)
            co_return;
    }

    // An empty list has nothing to show; the window stays as it is.
    if (_currentDesc && !_currentDesc->Items.empty()) {
        const std::vector<AppItem>& items = _currentDesc->Items;
        const int r = app.randomRange(0, int(items.size()));
        randomNumberofApps = r;
        id = items[size_t(r)].Id.value_or("");
        if (items[size_t(r)].Id && *items[size_t(r)].Id == app.appIdentifier()) {
            // Never advertise the game itself; stays hidden for the window's life.
            if (PromoImage)
                PromoImage->gameObject().setActive(false);
        } else {
            showIcon(r);
        }
        if (PlayBtn)
            PlayBtn->addListener(getBtnAction(id));
    }

    if (!forceReplace && !_updatesChecked)
        checkForUpdates();
}

// Builds the address now and captures it by value with the app services pointer, not the
// component, so later changes to id do not affect the action. Encoding keeps the identifier a
// single piece of the address: "a&b" becomes "a%26b".
std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& appId) {
    AppServices* app = &engine().app();
    const std::string url =
        app->settings().getString(StoreDetailsUrlSetting) + percentEncode(appId);
    return [app, url] { app->openUrl(url); };
}

void SelfCrossPromotionHandler::showIcon(int index) {
    // Without an image there is nowhere to show the icon, so the window is not opened either.
    Image* image = PromoImage.get();
    if (!image)
        return;
    // An icon that is missing or does not decode shows nothing rather than a blank square.
    image->overrideSprite = SelfCrossPromoUtils::GetSprite(engine().app(), index);
    image->setEnabled(!image->overrideSprite.empty());
    // The window waits hidden until it has an app to show, so a menu without a descriptor (or
    // offline) shows no empty frame. It opens once a visit: closed with OK, it stays closed.
    if (!image->overrideSprite.empty() && PromoWindow && !windowOpened_) {
        windowOpened_ = true;
        PromoWindow->setActive(true);
    }
}

// Each field's present value is passed as the fallback, so a setting overrides it and a missing
// setting leaves it alone. This must happen before onStart, which may start a download from
// configFileUrl.
void SelfCrossPromotionHandler::onCreate() {
    const Settings& settings = engine().app().settings();
    configFileUrl = settings.getString(DescriptorUrlSetting, configFileUrl);
    logOn = settings.getBool(LogOnSetting, logOn);
}

void SelfCrossPromotionHandler::onStart() {
    AppServices& app = engine().app();
    bool started = false;
    if (SelfCrossPromoUtils::ConfigFileExists(app)) {
        loadConfig();
        if (_currentDesc) {
            // The update check is left to the end of updateUI in this case, hence the started
            // flag, which keeps the call below from making a second request.
            startRoutine(updateUI(false));
            started = true;
        }
    }
    // No cache, or a cached file that does not parse (which counts as none, so it is replaced
    // by the next download that works).
    if (!started)
        checkForUpdates();
    info(concat(DataPath, SelfCrossPromoUtils::GetSettingsFilePath(app)));
}

// Progress messages go through here, while errors and warnings go straight to the log, so logOn
// does not silence them.
void SelfCrossPromotionHandler::info(const std::string& text) const {
    if (logOn)
        log::info(text);
}

// Reports the class-level names alone. visit reports them again with the instance fields, so an
// entry added here belongs there too.
void SelfCrossPromotionHandler::visitClass(Visitor& v) {
    ConstantText version{KEY_VERSION}, applist{KEY_APPLIST}, ios{KEY_IOS}, android{KEY_ANDROID};
    v.classField("KEY_VERSION", version);
    v.classField("KEY_APPLIST", applist);
    v.classField("KEY_IOS", ios);
    v.classField("KEY_ANDROID", android);
    v.classField("_updatesChecked", _updatesChecked);
}

void SelfCrossPromotionHandler::visit(Visitor& v) {
    ConstantText version{KEY_VERSION}, applist{KEY_APPLIST}, ios{KEY_IOS}, android{KEY_ANDROID};
    v.classField("KEY_VERSION", version);
    v.classField("KEY_APPLIST", applist);
    v.classField("KEY_IOS", ios);
    v.classField("KEY_ANDROID", android);
    v.field("logOn", logOn);
    v.field("configFileUrl", configFileUrl);
    v.field("PromoImage", PromoImage);
    v.field("PlayBtn", PlayBtn);
    v.field("OkBtn", OkBtn);
    v.field("PromoWindow", PromoWindow);
    // Read and written in the list form of CrossPromoDescriptor's field traits, so a script can
    // replace the descriptor without a download.
    v.privateField("_currentDesc", _currentDesc);
    v.classField("_updatesChecked", _updatesChecked);
    v.privateField("randomNumberofApps", randomNumberofApps);
    v.privateField("id", id);

    v.operation("loadConfig", [this] { loadConfig(); });
    v.operation("checkForUpdates", [this] { checkForUpdates(); });
    // A method that returns a routine is handed to startRoutine, so the operation does not wait
    // for the work to end.
    v.operation("DownloadJsonDescriptor", [this] { startRoutine(DownloadJsonDescriptor()); });
    v.operation("updateMoreAppsPage", std::function<void(std::string)>([this](std::string json) {
                    startRoutine(updateMoreAppsPage(std::move(json)));
                }));
    v.operation("downloadImage", std::function<void(int)>(
                                     [this](int index) { startRoutine(downloadImage(index)); }));
    // Takes a number in place of a bool: 0 keeps existing icons, and any other value, such as 2,
    // forces replacement.
    v.operation("updateUI", std::function<void(int)>([this](int forceReplace) {
                    startRoutine(updateUI(forceReplace != 0));
                }));
    // Calls the action as soon as it is built, opening the store address without going through the
    // button.
    v.operation("getBtnAction", std::function<void(std::string)>(
                                    [this](std::string appId) { getBtnAction(appId)(); }));
    // The descriptor is discarded and _currentDesc is unchanged, so the logged parse error is what
    // can be observed.
    v.operation("parseResponse", std::function<void(std::string)>(
                                     [](std::string json) { (void)parseResponse(json); }));
    v.operation("parseItem", std::function<void(std::string)>([](std::string json) {
                    const JsonParseResult parsed = JsonValue::parse(json);
                    // Text that does not parse is replaced by a default JSON value, so a line is
                    // printed in that case too.
                    parseItem(parsed.value.value_or(JsonValue())).Print();
                }));
}

}  // namespace mudlark
