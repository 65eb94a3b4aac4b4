// The cross-promotion window against a descriptor server on 127.0.0.1: the first start, the
// version check and cache update, icon failures, the play button, the random pick, the
// once-per-run check, and a damaged cache.
#include <set>

#include "PromoFixture.h"

namespace mudlark::testing {
namespace {

using platform::LogLevel;

// The data folder is new and nothing is seeded, so the descriptor and the icons can only come from
// the server. settle() has to run before the checks, because the downloads advance only while
// frames run.
TEST_F(PromoTest, FirstStartDownloadsTheDescriptorAndEveryIconThenShowsAnApp) {
    const std::string served = descriptorText(server, 1, apps(3));
    server.setDescriptor(served);
    auto& h = openWindow();
    settle();

    // Compared as raw text, so the cache must hold the served document unchanged, not a rewritten
    // form of it.
    EXPECT_EQ(cachedDescriptor(), served);
    for (int i = 0; i < 3; ++i) {
        // The width proves the origin: served icons 0, 1 and 2 are 10, 11 and 12 wide, while a
        // seeded one would be 50 or more.
        EXPECT_EQ(iconWidth(i), ServedIconWidth + i) << i;
        EXPECT_EQ(server.requests("/icon/" + std::to_string(i)), 1) << i;
    }
    EXPECT_EQ(server.requests("/desc"), 1);
    EXPECT_EQ(descVersion(h), 1);
    EXPECT_TRUE(updatesChecked(h));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: Descriptor downloaded"));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: First time file load"));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: data path: " + dir.path() +
                                                  "/Quillmere_SelfCrossPromo.json"));
    // The pick is random, so both expectations are computed from it: a pick of 2 must show width
    // 12 and give the id "com.quillmere.app2".
    EXPECT_EQ(shownWidth(h), ServedIconWidth + pick(h));
    EXPECT_EQ(field(h, "id").asString(), "com.quillmere.app" + std::to_string(pick(h)));

    // No second check in this run.
    for (int i = 0; i < 60; ++i)
        engine->frame(1.0 / 60);
    EXPECT_EQ(server.requests("/desc"), 1);

    // The listener from SetUp fills `urls` during the click itself, so no frame is needed before
    // reading it.
    ASSERT_TRUE(h.PlayBtn->click());
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], StoreUrl + "com.quillmere.app" + std::to_string(pick(h)));
}

// Both documents have version 2 but the served one lists five apps instead of three, so taking it
// by mistake would change the cached text and add icon files.
TEST_F(PromoTest, AServerVersionEqualToTheCachedOneChangesNothing) {
    const std::string cached = descriptorText(server, 2, apps(3));
    seedCache(cached, 3);
    server.setDescriptor(descriptorText(server, 2, apps(5)));
    auto& h = openWindow();
    // From the cache at once: an app is shown on the first frame.
    engine->frame(1.0 / 60);
    // Read before settle(): a width of 50 or more means the picture came from the seeded files and
    // not from a download.
    EXPECT_EQ(shownWidth(h), CachedIconWidth + pick(h));
    settle();

    EXPECT_EQ(server.requests("/desc"), 1);
    EXPECT_EQ(server.totalRequests(), 1) << "no icon may be downloaded";
    EXPECT_EQ(cachedDescriptor(), cached);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(iconWidth(i), CachedIconWidth + i);
    EXPECT_FALSE(iconExists(3));
    EXPECT_EQ(descVersion(h), 2);
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: Downloaded version is not new."));
    // Each run of updateUI that picks an app adds one listener, so a count of 1 means the window
    // was filled from the cache and not filled again after the check.
    EXPECT_EQ(h.PlayBtn->listenerCount(), 1u);
}

// A newer version replaces the cache: surplus icons deleted, every icon fetched again.
struct UpdateCase {
    // Also the number of icon files seeded, so the old cache is complete before the update.
    int cachedApps;
    int servedApps;
};

// PromoTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PromoUpdateTest : public PromoTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(PromoUpdateTest, ANewerVersionReplacesTheCacheAndRefetchesEveryIcon) {
    const auto [cachedApps, servedApps] = GetParam();
    seedCache(descriptorText(server, 1, apps(cachedApps)), cachedApps);
    const std::string served = descriptorText(server, 2, apps(servedApps));
    server.setDescriptor(served);
    auto& h = openWindow();
    settle();

    EXPECT_EQ(cachedDescriptor(), served);
    EXPECT_EQ(descVersion(h), 2);
    for (int i = 0; i < servedApps; ++i) {
        // One request for each index, also where a seeded file with the same index was already on
        // disk.
        EXPECT_EQ(server.requests("/icon/" + std::to_string(i)), 1) << i;
        EXPECT_EQ(iconWidth(i), ServedIconWidth + i) << i;
    }
    // With 5 cached and 3 served, icons 3 and 4 must be gone. The loop has no turns when the
    // served list is as long or longer.
    for (int i = servedApps; i < cachedApps; ++i)
        EXPECT_FALSE(iconExists(i)) << i;
    EXPECT_FALSE(iconExists(std::max(cachedApps, servedApps)));
    // Two runs of updateUI: the cached pick, then the pick from the new descriptor.
    EXPECT_EQ(h.PlayBtn->listenerCount(), 2u);
    // The cached picture was shown first; a width from 10 up shows that the second run replaced it
    // with the new file.
    EXPECT_EQ(shownWidth(h), ServedIconWidth + pick(h));
}

// The list shrinks, grows and keeps its length. In the last case no file appears or disappears, so
// only the widths and request counts reveal the refetch.
INSTANTIATE_TEST_SUITE_P(Counts, PromoUpdateTest,
                         ::testing::Values(UpdateCase{5, 3}, UpdateCase{3, 5}, UpdateCase{2, 2}));

TEST_F(PromoTest, AFailedIconDownloadKeepsThePreviousIconAndTheOthersAreStillFetched) {
    seedCache(descriptorText(server, 1, apps(3)), 3);
    auto served = apps(3);
    // Only the address of icon 1 changes. Icons 0 and 2 stay available, which shows that a failure
    // in the middle does not stop the one after it.
    served[1].iconPath = "/missing/1";
    server.setDescriptor(descriptorText(server, 2, served));
    openWindow();
    settle();

    EXPECT_EQ(iconWidth(0), ServedIconWidth + 0);
    EXPECT_EQ(iconWidth(1), CachedIconWidth + 1) << "the failed icon keeps the previous file";
    EXPECT_EQ(iconWidth(2), ServedIconWidth + 2);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: WWW error: HTTP 404"));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: Failded to load image"));
}

// Short limits, so that a silent server is given up on within the test.
class PromoSlowServerTest : public PromoTest {
protected:
    // SetUp calls this while creating the HTTP service. The call reaches this override because
    // gtest runs SetUp after the whole fixture is constructed.
    platform::HttpLimits httpLimits() const override {
        // The total of 400 ms lies between the server's two delays: "/slow" answers after 150 ms
        // and gets through, "/silent" needs 1200 ms and times out.
        return {.connectTimeoutMs = 200, .totalTimeoutMs = 400};
    }
};

TEST_F(PromoSlowServerTest, IconsAreFetchedAFewAtATime) {
    auto slow = apps(10);
    for (int i = 0; i < 10; ++i)
        slow[size_t(i)].iconPath = "/slow/" + std::to_string(i);
    server.setDescriptor(descriptorText(server, 1, slow));
    openWindow();
    settle();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(iconWidth(i), ServedIconWidth + i) << i;
    // Equality checks both directions: more than 4 would break the limit, fewer would mean the
    // downloads do not overlap as far as they may.
    EXPECT_EQ(server.peakInFlight(), 4);
}

// The first four requests run together and time out after 400 ms; the remaining eight icons must
// then never be asked for.
TEST_F(PromoSlowServerTest, IconsOfASilentServerAreGivenUpAfterTheFirstFewTimeOut) {
    auto silent = apps(12);
    for (int i = 0; i < 12; ++i)
        silent[size_t(i)].iconPath = "/silent/" + std::to_string(i);
    server.setDescriptor(descriptorText(server, 1, silent));
    openWindow();
    settle();
    // The server counts a request before it starts waiting, so those the client abandoned are
    // included.
    EXPECT_EQ(server.requestsUnder("/silent/"), 4);
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "SelfCrossPromo: the other icons are not fetched this visit: "
                              "timed out after 0.4 s"));
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(iconExists(i)) << i;
}

// Icons that cannot be had: the download is refused or fails, or the bytes are no picture.
// Nothing fails: the window shows no picture for such an app and keeps going.
struct BadIconCase {
    // Becomes the test's name suffix, so it must be unique and made of characters gtest accepts in
    // a name.
    const char* name;
    std::string iconUrl;  // written into the descriptor as is; empty: no "IconUrl" key
    const char* logged;   // an error line that must be written, or null
    // Whether icon file 0 exists afterwards. It does for bytes that are no picture, since they are
    // stored and only fail to decode later; the load error is expected in the opposite cases.
    bool fileWritten;
};

class PromoBadIconTest : public PromoTest, public ::testing::WithParamInterface<BadIconCase> {};

TEST_P(PromoBadIconTest, AnIconThatCannotBeShownShowsNothingAndFailsNothing) {
    const BadIconCase& c = GetParam();
    std::string url = c.iconUrl;
    // Server paths get their address here because the port is known only once the fixture exists,
    // after the parameters were written. Other values, such as the "file:" address, pass
    // unchanged.
    if (url.rfind("/", 0) == 0)
        url = server.url(url);
    // An empty address leaves the key out altogether instead of writing an empty string.
    const std::string icon = url.empty() ? "" : ",\"IconUrl\":\"" + url + "\"";
    server.setDescriptor(R"({"Version":1,"AppsList-Android":[{"AppTitle":"A")" + icon +
                         R"(,"Id":"com.other"}]})");
    auto& h = openWindow();
    settle();

    EXPECT_EQ(iconExists(0), c.fileWritten);
    if (c.logged) {
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.logged));
    }
    EXPECT_EQ(logs.contains(LogLevel::Error, "SelfCrossPromo: Failded to load image"),
              !c.fileWritten);
    EXPECT_EQ(shownWidth(h), 0);
    // Only the image component is off; its object stays active. The game's own identifier instead
    // deactivates the object, as the next test shows.
    EXPECT_FALSE(h.PromoImage->isActiveAndEnabled());
    EXPECT_TRUE(h.PromoImage->gameObject().activeInHierarchy());
    ASSERT_TRUE(h.PlayBtn->click());
    EXPECT_EQ(urls, std::vector<std::string>{StoreUrl + "com.other"});
}

INSTANTIATE_TEST_SUITE_P(
    Icons, PromoBadIconTest,
    ::testing::Values(
        BadIconCase{"NotAPicture", "/garbage/0", nullptr, true},
        BadIconCase{"FileScheme", "file:///etc/passwd",
                    "SelfCrossPromo: WWW error: the icon address is not an http or https address",
                    false},
        BadIconCase{"NoAddress", "", "SelfCrossPromo: WWW error: the app has no icon address",
                    false},
        BadIconCase{"NotFound", "/missing/0", "SelfCrossPromo: WWW error: HTTP 404", false}),
    [](const auto& info) { return std::string(info.param.name); });

// OwnId is also the "appIdentifier" that SetUp puts in the settings, and it is the only app
// listed, so the pick is certain.
TEST_F(PromoTest, TheGamesOwnIdentifierHidesThePictureAndStillOpensItsStorePage) {
    server.setDescriptor(descriptorText(server, 1, {{OwnId, "/icon/0"}}));
    auto& h = openWindow();
    settle();

    EXPECT_FALSE(h.PromoImage->gameObject().activeInHierarchy());
    ASSERT_TRUE(h.PlayBtn->click());
    EXPECT_EQ(urls, std::vector<std::string>{StoreUrl + OwnId});
}

// The cached list forces a first pick of the game itself, which deactivates the picture's object.
// The update then changes the id to "com.other", but the object is not activated again.
TEST_F(PromoTest, OncePickedTheGameItselfThePictureStaysHiddenAfterAnUpdate) {
    seedCache(descriptorText(server, 1, {{OwnId, "/icon/0"}}), 1);
    server.setDescriptor(descriptorText(server, 2, {{"com.other", "/icon/0"}}));
    auto& h = openWindow();
    settle();

    EXPECT_EQ(field(h, "id").asString(), "com.other");
    EXPECT_FALSE(h.PromoImage->gameObject().activeInHierarchy());
}

// One app per list makes both picks certain, so a single click must open the cached app's page and
// then the new one's.
TEST_F(PromoTest, ThePlayButtonGathersOneActionPerUpdateRunInOrder) {
    seedCache(descriptorText(server, 1, {{"com.first", "/icon/0"}}), 1);
    server.setDescriptor(descriptorText(server, 2, {{"com.second", "/icon/0"}}));
    auto& h = openWindow();
    settle();

    ASSERT_TRUE(h.PlayBtn->click());
    EXPECT_EQ(urls, (std::vector<std::string>{StoreUrl + "com.first", StoreUrl + "com.second"}));
}

// Letters, digits and "-", "_", "." and "~" stay; every other byte in these cases becomes "%XX".
// In "x&id=com.evil" the "&" and "=" turn into %26 and %3D, so the text remains one value and adds
// no second "id".
TEST_F(PromoTest, AStoreIdentifierIsEncodedSoItCannotChangeTheAddress) {
    struct Case {
        std::string id, encoded;
    } cases[] = {
        {"com.quillmere.app_1-x~", "com.quillmere.app_1-x~"},
        {"x&id=com.evil", "x%26id%3Dcom.evil"},
        {"a/../b?c#d", "a%2F..%2Fb%3Fc%23d"},
        {"@evil.example:80", "%40evil.example%3A80"},
        {"sp ace+%", "sp%20ace%2B%25"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    server.setDescriptor(descriptorText(server, 1, {}));
    auto& h = openWindow();
    for (const auto& c : cases) {
        // Without this, addresses from earlier cases would pile up and the one-element comparison
        // would fail from the second case on.
        urls.clear();
        h.getBtnAction(c.id)();
        EXPECT_EQ(urls, std::vector<std::string>{StoreUrl + c.encoded}) << c.id;
    }
}

// Cache and server hold the same version, so no update interferes with the picks.
TEST_F(PromoTest, TheRandomPickCoversEveryAppTheLastOneIncluded) {
    seedCache(descriptorText(server, 1, apps(4)), 4);
    server.setDescriptor(descriptorText(server, 1, apps(4)));
    auto& h = openWindow();
    settle();

    // With every icon present updateUI picks at once, without waiting.
    std::set<int> picked;
    // Stops as soon as four different values were seen. With even picks, the chance of missing one
    // in 200 tries is about 4 in 10^25.
    for (int i = 0; i < 200 && picked.size() < 4; ++i) {
        ASSERT_TRUE(h.callOperation("updateUI", platform::Value(0)));
        picked.insert(pick(h));
    }
    // An index past the end, such as 4, would also land in the set and fail the comparison.
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(server.totalRequests(), 1) << "only this run's one descriptor check";
}

TEST_F(PromoTest, ASecondWindowInTheSameRunShowsFromTheCacheWithoutDownloading) {
    server.setDescriptor(descriptorText(server, 1, apps(2)));
    openWindow();
    settle();
    const int requests = server.totalRequests();
    EXPECT_EQ(requests, 3);

    // Version 9 would be taken if the second window asked the server, so the version staying at 1
    // shows that it did not.
    server.setDescriptor(descriptorText(server, 9, apps(2)));
    auto& second = openWindow();
    settle();
    EXPECT_EQ(server.totalRequests(), requests);
    EXPECT_EQ(descVersion(second), 1);
    EXPECT_EQ(shownWidth(second), ServedIconWidth + pick(second));
}

TEST_F(PromoTest, AWindowWithNoCacheDownloadsEvenWhenThisRunHasCheckedAlready) {
    server.setDescriptor(descriptorText(server, 1, apps(1)));
    openWindow();
    settle();
    // Only the descriptor goes; the icon file and the run-wide flag remain. The missing descriptor
    // alone must cause the second request.
    ASSERT_TRUE(store().remove(SelfCrossPromoUtils::MORE_APPS_FILENAME));

    auto& second = openWindow();
    settle();
    EXPECT_EQ(server.requests("/desc"), 2);
    EXPECT_EQ(descVersion(second), 1);
}

TEST_F(PromoTest, ACorruptCachedDescriptorHealsAsOnAFirstStart) {
    // The text breaks off inside the list. Its version 7 is higher than the served 1, so the
    // download would be refused as not new if that number still counted.
    seedCache("{\"Version\": 7, \"AppsList-Android\": [ {\"Id\": ", 2);
    const std::string served = descriptorText(server, 1, apps(2));
    server.setDescriptor(served);
    auto& h = openWindow();
    settle();

    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: Json parse error"));
    EXPECT_FALSE(logs.contains("SelfCrossPromo: desciptor is NULL"));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: First time file load"));
    EXPECT_EQ(cachedDescriptor(), served);
    // The icons on disk belonged to a descriptor nobody can read: all fetched again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(iconWidth(i), ServedIconWidth + i) << i;
    EXPECT_EQ(descVersion(h), 1);
    EXPECT_EQ(shownWidth(h), ServedIconWidth + pick(h));
}

TEST_F(PromoTest, ADownloadedDescriptorWithoutTheAndroidListLeavesTheCacheAlone) {
    const std::string cached = descriptorText(server, 1, apps(1));
    seedCache(cached, 1);
    // Valid JSON with a newer version, but only the iOS list, so it is the missing Android list
    // that must reject it.
    server.setDescriptor(R"({"Version":5,"AppsList-iOS":[{"Id":"ios.app"}]})");
    auto& h = openWindow();
    settle();

    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: Json parse error"));
    EXPECT_TRUE(
        logs.contains(LogLevel::Error, "SelfCrossPromo: Error parsing downloaded descriptor file"));
    EXPECT_EQ(cachedDescriptor(), cached);
    EXPECT_EQ(descVersion(h), 1);
    EXPECT_EQ(server.totalRequests(), 1);
}

// The cached version is 0, the lowest used here, and a document without "Version" must not count
// as newer even than that.
TEST_F(PromoTest, ADescriptorWithoutVersionNeverReplacesACachedOne) {
    const std::string cached = descriptorText(server, 0, apps(1));
    seedCache(cached, 1);
    server.setDescriptor(R"({"AppsList-Android":[{"Id":"com.other","IconUrl":")" +
                         server.url("/icon/0") + "\"}]}");
    auto& h = openWindow();
    settle();

    EXPECT_EQ(cachedDescriptor(), cached);
    EXPECT_EQ(descVersion(h), 0);
    EXPECT_TRUE(logs.contains(LogLevel::Info, "SelfCrossPromo: Downloaded version is not new."));
}

TEST_F(PromoTest, OfflineWithNoCacheTheWindowStaysAsTheSceneHasIt) {
    // Must come before the window opens, as the descriptor request starts in the frames that
    // follow.
    http->setOnline(false);
    auto& h = openWindow();
    settle();

    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: WWW error: offline"));
    EXPECT_FALSE(store().exists(SelfCrossPromoUtils::MORE_APPS_FILENAME));
    EXPECT_EQ(descVersion(h), -1);
    EXPECT_FALSE(h.PromoImage->isActiveAndEnabled());
    EXPECT_EQ(h.PlayBtn->listenerCount(), 0u);
    // The flag records that a check was made, not that it succeeded.
    EXPECT_TRUE(updatesChecked(h));
}

// An empty list is still a valid descriptor: it is cached and in use, but there is nothing to
// pick, so the button gets no action.
TEST_F(PromoTest, AnEmptyAppListShowsNothingAndFailsNothing) {
    const std::string served = descriptorText(server, 1, {});
    server.setDescriptor(served);
    auto& h = openWindow();
    settle();

    EXPECT_EQ(cachedDescriptor(), served);
    EXPECT_EQ(descVersion(h), 1);
    EXPECT_EQ(h.PlayBtn->listenerCount(), 0u);
    EXPECT_FALSE(h.PromoImage->isActiveAndEnabled());
    for (auto& line : logs.lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(PromoTest, WithLogOnFalseOnlyTheErrorLinesAreWritten) {
    std::string error;
    ASSERT_TRUE(engine->app().settings().mergeText(R"({"crossPromo":{"logOn":false}})", error));
    auto served = apps(2);
    // The failing icon guarantees an error line, so the loop below has something to look at.
    served[0].iconPath = "/missing/0";
    server.setDescriptor(descriptorText(server, 1, served));
    openWindow();
    settle();

    EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: Failded to load image"));
    for (auto& line : logs.lines()) {
        // Lines without this prefix come from elsewhere and are not governed by the setting.
        if (line.text.rfind("SelfCrossPromo: ", 0) == 0) {
            EXPECT_EQ(line.level, LogLevel::Error) << line.text;
        }
    }
}

TEST_F(PromoTest, TheOkButtonClosesTheWindowAndTheDownloadsGoOn) {
    server.setDescriptor(descriptorText(server, 1, apps(2)));
    auto& h = openWindow();
    // One frame lets the window's routines begin before it is closed.
    engine->frame(1.0 / 60);
    ASSERT_TRUE(h.OkBtn->click());
    EXPECT_FALSE(h.PromoWindow->activeInHierarchy());
    settle();
    EXPECT_EQ(iconWidth(1), ServedIconWidth + 1);
}

TEST_F(PromoTest, UnloadingTheSceneMidDownloadLeavesTheCacheAsItWas) {
    const std::string cached = descriptorText(server, 1, apps(2));
    seedCache(cached, 2);
    server.setDescriptor(descriptorText(server, 2, apps(2)));
    openWindow();
    engine->frame(1.0 / 60);
    // The empty scene replaces the window while its update to version 2 is under way. settle()
    // then lets whatever is left finish before the cache is read.
    engine->installScene(platform::BuiltScene{"Elsewhere", {}});
    settle();
    EXPECT_EQ(cachedDescriptor(), cached);
}

}  // namespace
}  // namespace mudlark::testing
