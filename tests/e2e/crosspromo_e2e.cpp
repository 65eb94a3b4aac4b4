// The cross-promotion window in the main menu, driven through the headless runner against a
// descriptor and icon server on 127.0.0.1: the first start, later starts of the app over the
// same data directory, and a start without a connection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crosspromo/PromoFixture.h"
#include "support/EventStream.h"

namespace mudlark::testing {
namespace {

using nlohmann::json;

const char* const PlayBtn = "Canvas/CrossPromo/PromoWindow/PlayBtn";

class CrossPromoE2E : public ::testing::Test {
protected:
    void SetUp() override {
        settingsPath = settingsDir.path() + "/settings.json";
        std::ofstream(settingsPath)
            << R"({"crossPromo":{"descriptorUrl":")" + server.url("/desc") + R"(","logOn":true}})";
    }

    // One run of the app from the main menu; the opened addresses are returned in order.
    std::vector<std::string> run(const std::string& script, RunResult& r) {
        r = runMudlark({"--headless", "--data-dir", data.path(), "--settings", settingsPath,
                        "--scene", "Main Menu", "--script", "-"},
                       script);
        std::vector<std::string> urls;
        for (const json& e : parseEvents(r.out))
            if (e["event"] == "url")
                urls.push_back(e["url"]);
        return urls;
    }

    TempDir data, settingsDir;
    std::string settingsPath;
    PromoServer server;
};

TEST_F(CrossPromoE2E, TheMainMenuShowsAPromotedAppAndItsPlayButtonOpensTheEncodedStorePage) {
    server.setDescriptor(descriptorText(server, 1, {{"com.quillmere.hill&x=1", "/icon/0"}}));
    RunResult r;
    auto urls = run(std::string(R"(
frames 10
expect log "SelfCrossPromo: First time file load"
expect SelfCrossPromotionHandler._updatesChecked true
expect SelfCrossPromotionHandler._currentDesc[0] 1
expect SelfCrossPromotionHandler.PromoImage.active true
expect SelfCrossPromotionHandler.PromoImage.enabled true
expect SelfCrossPromotionHandler.id "com.quillmere.hill&x=1"
click )") + PlayBtn + R"(
click Canvas/CrossPromo/PromoWindow/OkBtn
expect SelfCrossPromotionHandler.PromoWindow.active false
)",
                    r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(urls,
              std::vector<std::string>{
                  "https://play.google.com/store/apps/details?id=com.quillmere.hill%26x%3D1"});
    EXPECT_EQ(server.requests("/desc"), 1);
    EXPECT_EQ(server.requests("/icon/0"), 1);
}

TEST_F(CrossPromoE2E, LaterStartsShowFromTheCacheAndTakeANewerVersion) {
    server.setDescriptor(descriptorText(server, 1, {{"com.first", "/icon/0"}}));
    RunResult r;
    run("frames 10\n", r);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(server.requests("/icon/0"), 1);

    // Same version: nothing changes, no icon is fetched.
    auto urls = run(std::string(R"(
frames 10
expect log "SelfCrossPromo: Downloaded version is not new."
click )") + PlayBtn + "\n",
                    r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(urls, std::vector<std::string>{StoreUrl + "com.first"});
    EXPECT_EQ(server.requests("/desc"), 2);
    EXPECT_EQ(server.requests("/icon/0"), 1);

    // A newer version: the cached app is shown first, then the new one; both stay on the
    // play button, in that order.
    server.setDescriptor(descriptorText(server, 2, {{"com.second", "/icon/0"}}));
    urls = run(std::string(R"(
frames 10
expect SelfCrossPromotionHandler._currentDesc[0] 2
expect SelfCrossPromotionHandler.id "com.second"
click )") + PlayBtn +
                   "\n",
               r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(urls, (std::vector<std::string>{StoreUrl + "com.first", StoreUrl + "com.second"}));
    EXPECT_EQ(server.requests("/icon/0"), 2);
}

TEST_F(CrossPromoE2E, WithoutAConnectionTheWindowStaysHidden) {
    server.setDescriptor(descriptorText(server, 1, apps(2)));
    RunResult r;
    auto urls = run(std::string(R"(
net offline
frames 10
expect log "SelfCrossPromo: WWW error: offline"
expect SelfCrossPromotionHandler._currentDesc null
expect SelfCrossPromotionHandler.PromoImage.enabled false
expect SelfCrossPromotionHandler.PromoWindow.active false
)"),
                    r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(server.totalRequests(), 0);
}

}  // namespace
}  // namespace mudlark::testing
