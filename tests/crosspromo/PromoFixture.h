// Fixtures for the cross-promotion tests: a descriptor and icon server on 127.0.0.1, and an
// engine with a fresh persistent data folder whose scene "Promo" holds the window fragment
// under a canvas, as the main menu does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameRegistry.h"
#include "crosspromo/SelfCrossPromoUtils.h"
#include "crosspromo/SelfCrossPromotionHandler.h"
#include "platform/core/Engine.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/net/HttpService.h"
#include "platform/pictures/Picture.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiRegistration.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

// A PNG whose width tells which icon it is.
inline std::vector<uint8_t> iconPng(int width) {
    platform::Picture p;
    p.width = width;
    p.height = 4;
    p.rgba.assign(size_t(width) * 4 * 4, 200);
    return platform::encodePng(p);
}

inline constexpr int ServedIconWidth = 10;  // icon N served is 10 + N wide
inline constexpr int CachedIconWidth = 50;  // icon N cached before the test is 50 + N wide

// Serves "/desc" (the current descriptor text), "/icon/N" (a PNG 10 + N wide), "/missing/N"
// (404), "/garbage/N" (bytes that are no picture), and counts every request by path.
class PromoServer {
public:
    PromoServer() {
        server_.Get("/desc", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            std::lock_guard lock(mutex_);
            res.set_content(descriptor_, "application/json");
        });
        server_.Get(R"(/icon/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            const auto png = iconPng(ServedIconWidth + std::stoi(req.matches[1]));
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        server_.Get(R"(/missing/(\d+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        count(req.path);
                        res.status = 404;
                    });
        server_.Get(R"(/garbage/(\d+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        count(req.path);
                        res.set_content("this is not a picture", "image/png");
                    });
        // "/slow/N" answers icon N after a moment, "/silent/N" only after any client has
        // given up; both count how many requests were being answered at once.
        server_.Get(R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            const InFlight busy(*this);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const auto png = iconPng(ServedIconWidth + std::stoi(req.matches[1]));
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        server_.Get(R"(/silent/(\d+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        count(req.path);
                        const InFlight busy(*this);
                        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                        res.status = 204;
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        EXPECT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The most requests of /slow and /silent answered at the same time.
    int peakInFlight() const {
        std::lock_guard lock(mutex_);
        return peak_;
    }
    // Requests whose path starts with `prefix`.
    int requestsUnder(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [path, c] : requests_)
            n += path.starts_with(prefix) ? c : 0;
        return n;
    }
    ~PromoServer() {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void setDescriptor(std::string text) {
        std::lock_guard lock(mutex_);
        descriptor_ = std::move(text);
    }
    int requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }
    int totalRequests() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [path, c] : requests_)
            n += c;
        return n;
    }

private:
    void count(const std::string& path) {
        std::lock_guard lock(mutex_);
        ++requests_[path];
    }
    struct InFlight {
        PromoServer& server;
        explicit InFlight(PromoServer& s) : server(s) {
            std::lock_guard lock(server.mutex_);
            server.peak_ = std::max(server.peak_, ++server.inFlight_);
        }
        ~InFlight() {
            std::lock_guard lock(server.mutex_);
            --server.inFlight_;
        }
    };

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string descriptor_;
    std::map<std::string, int> requests_;
    int inFlight_ = 0;
    int peak_ = 0;
};

struct App {
    std::string id;
    std::string iconPath;  // on the server: "/icon/0", "/missing/2", ...; empty: no "IconUrl"
};

// A descriptor document with the Android list (and a decoy iOS list).
inline std::string descriptorText(const PromoServer& server, int version,
                                  const std::vector<App>& apps) {
    std::string list;
    for (size_t i = 0; i < apps.size(); ++i) {
        if (i)
            list += ",";
        list += "{\"AppTitle\":\"App " + std::to_string(i) + "\"";
        if (!apps[i].iconPath.empty())
            list += ",\"IconUrl\":\"" + server.url(apps[i].iconPath) + "\"";
        list += ",\"Id\":\"" + apps[i].id + "\"}";
    }
    return "{\"Version\":" + std::to_string(version) + ",\"AppsList-Android\":[" + list +
           "],\"AppsList-iOS\":[{\"Id\":\"ios.only\"}]}";
}

// `count` apps "com.quillmere.app0", ... with icons "/icon/0", ...
inline std::vector<App> apps(int count) {
    std::vector<App> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"com.quillmere.app" + std::to_string(i), "/icon/" + std::to_string(i)});
    return list;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string windowFragment() {
    return readFile(std::string(MUDLARK_SOURCE_DIR) + "/scenes/fragments/crosspromo-window.json");
}

inline const std::string OwnId = "com.quillmere.mudlark";
inline const std::string StoreUrl = "https://play.google.com/store/apps/details?id=";

class PromoTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllComponents();
        platform::registerUiComponents(platform::Registry::global());
        resetUpdatesChecked();
        engine = std::make_unique<platform::Engine>();
        engine->app().setPersistentDataPath(dir.path());
        std::string error;
        ASSERT_TRUE(engine->app().settings().mergeText(
            R"({"appIdentifier":")" + OwnId + R"(","storeDetailsUrl":")" + StoreUrl +
                R"(","crossPromo":{"descriptorUrl":")" + server.url("/desc") +
                R"(","logOn":true}})",
            error))
            << error;
        http = &engine->addService(std::make_unique<platform::HttpService>(httpLimits()));
        engine->setCatalog(platform::SceneCatalog::fromTexts(
            {{"Promo",
              R"({"name":"Promo","objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[)" +
                  windowFragment() + "]}]}"}}));
        urlListener = engine->events().addListener(
            [this](std::string_view event, const platform::Events::Fields& fields) {
                if (event == "url")
                    urls.push_back(fields.at(0).second.asString());
            });
    }
    void TearDown() override { resetUpdatesChecked(); }
    virtual platform::HttpLimits httpLimits() const { return {}; }

    // The run-wide flag starts false in every test, as in a fresh run of the app.
    static void resetUpdatesChecked() {
        platform::Value no(false);
        platform::FieldFinder f("_updatesChecked");
        f.assign = &no;
        platform::Registry::global().find("SelfCrossPromotionHandler")->visitClass(f);
        ASSERT_TRUE(f.assignOk);
    }

    SelfCrossPromotionHandler& openWindow() {
        EXPECT_TRUE(engine->loadSceneNow("Promo"));
        auto* h = engine->findObjectOfType<SelfCrossPromotionHandler>();
        EXPECT_NE(h, nullptr);
        return *h;
    }

    // Runs frames until no routine is left and no download is in flight, while the server
    // thread answers. The cap only keeps a broken build from hanging the run.
    void settle() {
        for (int i = 0; i < 20000; ++i) {
            engine->frame(1.0 / 60);
            if (engine->scheduler().runningRoutines() == 0 && http->client().inFlight() == 0)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ADD_FAILURE() << "the window's routines did not finish";
    }

    platform::FileStore store() const { return platform::FileStore(dir.path()); }
    bool iconExists(int i) const { return store().exists(SelfCrossPromoUtils::ImageFileName(i)); }
    // Width of the picture in icon file i; 0 when missing or not a picture.
    int iconWidth(int i) const {
        auto bytes = store().readBytes(SelfCrossPromoUtils::ImageFileName(i));
        if (!bytes)
            return 0;
        auto d = platform::decodePicture(*bytes);
        return d.picture ? d.picture->width : 0;
    }
    std::string cachedDescriptor() const {
        return store().readText(SelfCrossPromoUtils::MORE_APPS_FILENAME).value_or("");
    }
    // A cache as an earlier run left it: the descriptor file and icons 50 + i wide.
    void seedCache(const std::string& text, int icons) {
        ASSERT_TRUE(store().writeText(SelfCrossPromoUtils::MORE_APPS_FILENAME, text));
        for (int i = 0; i < icons; ++i)
            ASSERT_TRUE(store().writeBytes(SelfCrossPromoUtils::ImageFileName(i),
                                           iconPng(CachedIconWidth + i)));
    }

    static platform::Value field(platform::Component& c, const char* name) {
        platform::FieldFinder f(name);
        c.visit(f);
        EXPECT_TRUE(f.found) << name;
        return f.value;
    }
    static bool updatesChecked(SelfCrossPromotionHandler& h) {
        return field(h, "_updatesChecked").asBool();
    }
    static int pick(SelfCrossPromotionHandler& h) {
        return int(field(h, "randomNumberofApps").asInt());
    }
    // The version of the descriptor in use; -1 for none.
    static int descVersion(SelfCrossPromotionHandler& h) {
        auto v = field(h, "_currentDesc");
        return v.isNull() ? -1 : int(v.asList()[0].asInt());
    }
    // Width of the picture the window shows; 0 when it shows none.
    static int shownWidth(SelfCrossPromotionHandler& h) {
        platform::Image* img = h.PromoImage.get();
        if (!img || !img->isActiveAndEnabled() || img->overrideSprite.empty())
            return 0;
        return img->overrideSprite.picture->width;
    }

    TempDir dir;
    PromoServer server;
    std::unique_ptr<platform::Engine> engine;
    platform::HttpService* http = nullptr;
    std::vector<std::string> urls;
    int urlListener = 0;
    platform::LogCapture logs;
};

}  // namespace mudlark::testing
