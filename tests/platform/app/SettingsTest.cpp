// Settings: merging files over the defaults, and refusing files that would change a key's type.
#include "platform/app/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace mudlark::platform {
namespace {

// Checks how settings text is merged over a small set of defaults: accepted text changes single
// keys inside nested objects, while refused text gives an exact message and leaves the earlier
// values alone. Tests start from a fresh copy of these defaults, whose types decide what a later
// file may put under the same key.
constexpr std::string_view Defaults = R"({
  "appIdentifier": "com.quillmere.mudlark",
  "crossPromo": { "descriptorUrl": "", "logOn": false },
  "ads": { "admobAppId": "" }
})";

Settings defaults() {
    Settings s;
    std::string error;
    EXPECT_TRUE(s.mergeText(Defaults, error)) << error;
    return s;
}

TEST(Settings, MergesObjectsKeyByKeyAndNullRemovesAKey) {
    Settings s = defaults();
    std::string error;
    ASSERT_TRUE(s.mergeText(R"({"crossPromo": {"logOn": true}, "ads": null, "extra": 3})", error))
        << error;
    EXPECT_TRUE(s.getBool("crossPromo.logOn"));
    EXPECT_TRUE(s.has("crossPromo.descriptorUrl"));
    EXPECT_FALSE(s.has("ads"));
    EXPECT_FALSE(s.has("ads.admobAppId"));
    EXPECT_EQ(s.getInt("extra"), 3);
    EXPECT_EQ(s.getString("appIdentifier"), "com.quillmere.mudlark");
}

TEST(Settings, AFileThatChangesAKeysTypeIsRefusedNamingTheKeyAndChangesNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The row with the list also carries a valid change to "appIdentifier", which must not be
    // kept, so a refusal covers the whole text.
    const Case cases[] = {
        {R"({"crossPromo": {"logOn": "yes"}})",
         "'crossPromo.logOn' must be true or false, not a text"},
        {R"({"appIdentifier": 7})", "'appIdentifier' must be a text, not a number"},
        {R"({"crossPromo": "off"})", "'crossPromo' must be an object, not a text"},
        {R"({"appIdentifier": {"a": 1}})", "'appIdentifier' must be a text, not an object"},
        {R"({"ads": {"admobAppId": ["x"]}, "appIdentifier": "changed"})",
         "'ads.admobAppId' must be a text, not a list"},
        {"[1]", "not a JSON object"},
        {R"({"a": 1,})", "not JSON: line 1, column 9: expected a key in double quotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Settings s = defaults();
        std::string error;
        EXPECT_FALSE(s.mergeText(c.json, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.getString("appIdentifier"), "com.quillmere.mudlark");
        // The fallback is true, so false proves that the key is still present with its default
        // value.
        EXPECT_FALSE(s.getBool("crossPromo.logOn", true));
    }
}

TEST(Settings, DeepOrHugeFilesAreRefusedWithoutCrashing) {
    Settings s = defaults();
    std::string error;
    // The opening text takes 5 columns and its object is level 1, so the 256th bracket, at column
    // 261, is level 257.
    const std::string deep = R"({"a":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_FALSE(s.mergeText(deep, error));
    EXPECT_EQ(error, "not JSON: line 1, column 261: nesting deeper than 256 levels");
    // Two MiB of spaces before an empty object is valid JSON, so size alone causes this refusal.
    EXPECT_FALSE(s.mergeText(std::string(2 << 20, ' ') + "{}", error));
    EXPECT_EQ(error, "larger than 1048576 bytes");
    EXPECT_FALSE(s.mergeFile("/", error));
    EXPECT_EQ(error, "settings: [/] cannot read: not a regular file (a folder)");
}

}  // namespace
}  // namespace mudlark::platform
