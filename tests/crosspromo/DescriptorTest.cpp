// Parsing the descriptor document: what is accepted, what is refused, and the descriptor's
// form as a component field.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "crosspromo/SelfCrossPromotionHandler.h"
#include "platform/log/Log.h"

namespace mudlark {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// One refused document. The name becomes the last part of the test's name, so it may hold only
// letters, digits and underscores and must be unique in the list.
struct Refused {
    const char* name;
    const char* json;
};

class DescriptorRefusedTest : public ::testing::TestWithParam<Refused> {};

// A refusal is an empty optional plus exactly one error line, the same for each cause. The capture
// has to exist before the call to see that line.
TEST_P(DescriptorRefusedTest, IsNoneWithTheParseErrorLine) {
    LogCapture logs;
    EXPECT_FALSE(SelfCrossPromotionHandler::parseResponse(GetParam().json).has_value());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(logs.lines()[0].text, "SelfCrossPromo: Json parse error");
}

// The Android list must be present under its suffixed key and be an array, and a version that is
// present must be an integer fitting 32 bits. 4294967296 is 2^32: cut to 32 bits it would become 0
// and pass for a valid version.
INSTANTIATE_TEST_SUITE_P(
    Documents, DescriptorRefusedTest,
    ::testing::Values(Refused{"NotJson", "{\"Version\": 3,"}, Refused{"Empty", ""},
                      Refused{"NoAndroidList", R"({"Version":3,"AppsList-iOS":[]})"},
                      Refused{"ListWithoutSuffix", R"({"Version":3,"AppsList":[]})"},
                      Refused{"ListNotAnArray", R"({"Version":3,"AppsList-Android":{"Id":"a"}})"},
                      Refused{"RootIsAnArray", R"([{"AppsList-Android":[]}])"},
                      Refused{"VersionWithFraction", R"({"Version":3.5,"AppsList-Android":[]})"},
                      Refused{"VersionAsText", R"({"Version":"3","AppsList-Android":[]})"},
                      Refused{"VersionBeyond32Bits",
                              R"({"Version":4294967296,"AppsList-Android":[]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Downloaded text that would make the parser build far more than a descriptor holds is
// refused as it is read: many keys (once quadratic: minutes of a frozen menu), long texts,
// long lists, deep nesting.
TEST(Descriptor, DocumentsPastADescriptorsBoundsAreRefused) {
    // Each of the four documents is well-formed and has the Android list, so only its size or
    // depth can be the reason for refusal. This one has 100002 keys, with "Version" last.
    std::string manyKeys = R"({"AppsList-Android":[],)";
    for (int i = 0; i < 100000; ++i)
        manyKeys += "\"k" + std::to_string(i) + "\":0,";
    manyKeys += R"("Version":1})";
    const std::string longText =
        R"({"AppsList-Android":[{"AppTitle":")" + std::string(9000, 'x') + R"("}]})";
    // The loop writes 2000 empty apps and the line after it one more, without a trailing comma:
    // 2001 in all. A list this long is refused whole, whereas one slightly over MaxApps is
    // shortened, as the last test shows.
    std::string manyApps = R"({"AppsList-Android":[)";
    for (int i = 0; i < 2000; ++i)
        manyApps += "{},";
    manyApps += "{}]}";
    const std::string deep =
        R"({"AppsList-Android":[],"x":)" + std::string(20, '[') + std::string(20, ']') + "}";
    for (const std::string& text : {manyKeys, longText, manyApps, deep}) {
        // Cut to 40 characters because the documents run to thousands.
        SCOPED_TRACE(text.substr(0, 40));
        LogCapture logs;
        EXPECT_FALSE(SelfCrossPromotionHandler::parseResponse(text).has_value());
        EXPECT_TRUE(logs.contains(LogLevel::Error, "SelfCrossPromo: Json parse error"));
    }
}

TEST(Descriptor, AValidDocumentGivesTheAppsInOrderAndIgnoresOtherKeys) {
    LogCapture logs;
    // The three bytes in front are the UTF-8 byte order mark, which the parser has to skip before
    // the opening brace.
    auto d = SelfCrossPromotionHandler::parseResponse(
        "\xEF\xBB\xBF"
        R"({
        "Version": 3, "Extra": {"nested": [1, 2]},
        "AppsList-iOS": [{"Id": "ios.app"}],
        "AppsList-Android": [
            {"AppTitle": "Hill Climb", "IconUrl": "https://cdn.example/a.png", "Id": "com.a"},
            {"AppTitle": "No Id", "IconUrl": "https://cdn.example/b.png"},
            {"Id": 42, "AppTitle": null},
            "not an object"
        ]})");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Version, 3);
    // Each entry of the list counts, even the one that is not an object, so an item's index equals
    // its place in the document.
    EXPECT_EQ(d->AppsCount, 4);
    ASSERT_EQ(d->Items.size(), 4u);
    EXPECT_EQ(d->Items[0], (AppItem{"Hill Climb", "https://cdn.example/a.png", "com.a"}));
    EXPECT_EQ(d->Items[1], (AppItem{"No Id", "https://cdn.example/b.png", std::nullopt}));
    // Values that are not texts read as absent.
    EXPECT_EQ(d->Items[2], AppItem{});
    EXPECT_EQ(d->Items[3], AppItem{});
    // Malformed entries are tolerated silently; only a refused document is logged.
    EXPECT_TRUE(logs.lines().empty());
}

// A missing version is accepted, unlike one of the wrong type, and a negative one is kept as it
// is.
TEST(Descriptor, AnAbsentVersionReadsAsZeroAndAnEmptyListIsAccepted) {
    auto d = SelfCrossPromotionHandler::parseResponse(R"({"AppsList-Android":[]})");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Version, 0);
    EXPECT_EQ(d->AppsCount, 0);
    EXPECT_TRUE(d->Items.empty());
    auto negative =
        SelfCrossPromotionHandler::parseResponse(R"({"Version":-2,"AppsList-Android":[]})");
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(negative->Version, -2);
}

// The field form is a nested list: version, count, then the apps, each as title, icon address and
// id. A missing descriptor is null, and so is a missing text inside an app.
TEST(Descriptor, AsAFieldItReadsAsNullOrAListAndReadsBack) {
    std::optional<CrossPromoDescriptor> none;
    EXPECT_TRUE(descriptorToValue(none).isNull());

    auto d = SelfCrossPromotionHandler::parseResponse(
        R"({"Version":7,"AppsList-Android":[{"AppTitle":"T","IconUrl":"http://x/i.png"},{"Id":"b"}]})");
    ASSERT_TRUE(d.has_value());
    const platform::Value v = descriptorToValue(d);
    ASSERT_TRUE(v.isList());
    // The version comes first here, although the struct's own order begins with the count.
    EXPECT_EQ(v.asList()[0].asInt(), 7);
    EXPECT_EQ(v.asList()[1].asInt(), 2);
    // The first app has no "Id", so its third place is null; the second app has only that one.
    EXPECT_TRUE(v.asList()[2].asList()[0].asList()[2].isNull());
    EXPECT_EQ(v.asList()[2].asList()[1].asList()[2].asString(), "b");

    std::optional<CrossPromoDescriptor> back;
    std::string error;
    ASSERT_TRUE(descriptorFromValue(back, v, error)) << error;
    // The whole descriptor is compared, so absent texts must come back as absent and not as empty
    // strings.
    EXPECT_EQ(back, d);
    EXPECT_FALSE(descriptorFromValue(back, platform::Value("text"), error));
    EXPECT_EQ(back, d) << "a refused value leaves the field as it was";
}

TEST(Descriptor, PrintLinesNameEveryValue) {
    LogCapture logs;
    // The initializers follow the member order: a count of 2, then version 5. The count is printed
    // as stored, even though the item list is empty.
    CrossPromoDescriptor d{2, 5, {}};
    d.Print();
    AppItem{"T", std::nullopt, "com.a"}.Print();
    EXPECT_TRUE(logs.contains(LogLevel::Info, "Version: 5, AppsCount: 2"));
    // An absent icon address prints as nothing between its label and the comma.
    EXPECT_TRUE(logs.contains(LogLevel::Info, "Title: T, icon url: , id: com.a"));
}

}  // namespace
}  // namespace mudlark

// Ten apps too many are dropped without refusing the document, and the count is cut along with the
// items so that the two still agree.
TEST(CrossPromoDescriptorLimits, AListLongerThanTheCapIsCutToIt) {
    std::string apps;
    for (int i = 0; i < mudlark::SelfCrossPromotionHandler::MaxApps + 10; ++i)
        apps += std::string(i ? "," : "") +
                R"({"AppTitle":"A","IconUrl":"http://x/i.png","Id":"id)" + std::to_string(i) +
                "\"}";
    auto desc = mudlark::SelfCrossPromotionHandler::parseResponse(
        R"({"Version":1,"AppsList-Android":[)" + apps + "]}");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->AppsCount, mudlark::SelfCrossPromotionHandler::MaxApps);
    EXPECT_EQ(desc->Items.size(), size_t(mudlark::SelfCrossPromotionHandler::MaxApps));
}
