// JsonValue: reading documents, reads that miss, refused input.
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace mudlark::platform {
namespace {

// A parse failure is reported without ending the test, and a null value is returned. Reads on null
// miss quietly, so the caller's checks can still run.
JsonValue parseOk(std::string_view text) {
    JsonParseResult parsed = JsonValue::parse(text);
    EXPECT_TRUE(parsed.value.has_value()) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    return parsed.value.value_or(JsonValue());
}

TEST(Json, ReadsADescriptorLikeDocument) {
    const JsonValue root = parseOk(R"({
        "Version": 3,
        "AppsList-iOS": [],
        "AppsList-Android": [
            {"AppTitle": "Rally", "IconUrl": "http://h/i.png", "Id": "com.q.rally"},
            {"AppTitle": "Trail"}
        ]
    })");
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root["Version"].asInt(), 3);
    const JsonValue apps = root["AppsList-Android"];
    ASSERT_TRUE(apps.isArray());
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps.at(0)["Id"].asString(), "com.q.rally");
    EXPECT_EQ(apps.at(1)["AppTitle"].asString(), "Trail");
    EXPECT_FALSE(apps.at(1).has("Id"));
    // Two steps: the absent key gives a null value, and reading that as a string gives nullopt.
    EXPECT_EQ(apps.at(1)["Id"].asString(), std::nullopt);
}

TEST(Json, ObjectsKeepKeysInDocumentOrderAndTheLastOfARepeatedKey) {
    const JsonValue root = parseOk(R"({"z": 1, "a": 2, "m": 3, "a": 4})");
    // The repeated key keeps its first place, second in the list, but takes the last value, 4. It
    // also counts once in size().
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root["a"].asInt(), 4);
    EXPECT_EQ(root.dump(), R"({"z":1,"a":4,"m":3})");
}

TEST(Json, ValuesOutliveTheValueTheyWereReadFrom) {
    // Declared outside the block so that root is destroyed before inner is read. The value must
    // therefore keep what it needs alive by itself.
    JsonValue inner;
    {
        const JsonValue root = parseOk(R"({"a": {"b": ["deep"]}})");
        inner = root["a"]["b"].at(0);
    }
    EXPECT_EQ(inner.asString(), "deep");
}

TEST(Json, MissingAndOutOfRangeReadsAreNull) {
    const JsonValue root = parseOk(R"({"list": [1], "text": "x", "nothing": null})");
    // Different ways to miss: an absent key, a read through a miss, an index past the end, a key
    // on an array, an index or key on a string, an index on an object, and a default value. A miss
    // is itself a null value, which is why lookups can be chained without checks.
    const JsonValue misses[] = {
        root["absent"],     root["absent"]["deeper"], root["list"].at(1), root["list"]["key"],
        root["text"].at(0), root["text"]["key"],      root.at(0),         JsonValue(),
    };
    for (const JsonValue& miss : misses) {
        SCOPED_TRACE(miss.dump());
        EXPECT_TRUE(miss.isNull());
        EXPECT_FALSE(miss.isObject() || miss.isArray() || miss.isString() || miss.isNumber() ||
                     miss.isBool());
        EXPECT_EQ(miss.size(), 0u);
        EXPECT_TRUE(miss.keys().empty());
        EXPECT_FALSE(miss.has("x"));
        EXPECT_EQ(miss.asString(), std::nullopt);
        EXPECT_EQ(miss.asInt(), std::nullopt);
        EXPECT_EQ(miss.dump(), "null");
    }
    // has() is what tells a key that holds null from a key that is absent; isNull() is true for
    // both.
    EXPECT_TRUE(root.has("nothing"));
    EXPECT_TRUE(root["nothing"].isNull());
}

TEST(Json, TypedReadsOfAnotherTypeAreNullopt) {
    struct Case {
        const char* json;
        std::optional<std::string> text;
        std::optional<int64_t> integer;
        std::optional<double> number;
        std::optional<bool> flag;
    };
    // Nothing is converted between types: the string "12" is no number and 0 is no false. Within
    // numbers the value counts and not the spelling, so 3.0 and 1e3 read as integers while 3.5
    // does not.
    const Case cases[] = {
        {R"("12")", "12", std::nullopt, std::nullopt, std::nullopt},
        {"12", std::nullopt, 12, 12.0, std::nullopt},
        {"-7", std::nullopt, -7, -7.0, std::nullopt},
        {"3.0", std::nullopt, 3, 3.0, std::nullopt},
        {"1e3", std::nullopt, 1000, 1000.0, std::nullopt},
        {"3.5", std::nullopt, std::nullopt, 3.5, std::nullopt},
        {"true", std::nullopt, std::nullopt, std::nullopt, true},
        {"0", std::nullopt, 0, 0.0, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"a":1})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const JsonValue v = parseOk(c.json);
        EXPECT_EQ(v.asString(), c.text);
        EXPECT_EQ(v.asInt(), c.integer);
        EXPECT_EQ(v.asNumber(), c.number);
        EXPECT_EQ(v.asBool(), c.flag);
    }
}

TEST(Json, IntegersOutsideInt64AreNotIntegers) {
    struct Case {
        const char* json;
        std::optional<int64_t> integer;
    };
    // Up to 2^53 each whole number has its own double. Beyond it they merge: 9007199254740993.0
    // would be read as 9007199254740992. A larger double thus cannot say which integer was
    // written, and asInt() gives nullopt.
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},   // 2^63: only fits unsigned
        {"18446744073709551616", std::nullopt},  // 2^64: read as a double
        {"-9223372036854775809", std::nullopt},  // below INT64_MIN: a double
        {"9007199254740992.0", 9007199254740992},
        {"9007199254740994.0", std::nullopt},  // past 2^53 a double is not exact
        {"1e300", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const JsonValue v = parseOk(c.json);
        // Not fitting an int64_t does not make the value a miss: it stays a number and asNumber()
        // still answers.
        EXPECT_TRUE(v.isNumber());
        EXPECT_EQ(v.asInt(), c.integer);
        EXPECT_TRUE(v.asNumber().has_value());
    }
}

TEST(Json, GarbageIsRefusedWithAPosition) {
    // Besides broken syntax, the list holds things some parsers let through: trailing commas,
    // comments, single quotes, NaN, a second document and a byte that is not valid UTF-8.
    const char* garbage[] = {
        "",         "   ",     "{",           R"({"a": })", "[1, 2,]", R"({"a" 1})",
        "tru",      "{} {}",   "'single'",    "[1] x",      "NaN",     "\"unterminated",
        "\"\xff\"", "// c\n1", R"({"a":1,})",
    };
    for (const char* text : garbage) {
        SCOPED_TRACE(text);
        const JsonParseResult parsed = JsonValue::parse(text);
        EXPECT_FALSE(parsed.value.has_value());
        EXPECT_NE(parsed.error.find("line 1, column"), std::string::npos) << parsed.error;
    }
}

TEST(Json, AcceptsAByteOrderMarkAndSurroundingWhitespace) {
    EXPECT_EQ(parseOk("\xEF\xBB\xBF {\"a\": 1}\n")["a"].asInt(), 1);
}

TEST(Json, ANulByteDoesNotEndTheText) {
    // The length of 7 carries the NUL and the second array along. Cut at the NUL, the text would
    // be a valid [1] and parse. Offsets count from 0, so the NUL is at 3.
    const JsonParseResult parsed = JsonValue::parse(std::string("[1]\0[2]", 7));
    EXPECT_FALSE(parsed.value.has_value());
    EXPECT_EQ(parsed.error, "NUL byte at offset 3");
}

TEST(Json, NestingIsLimited) {
    // Gives depth openers followed by as many closers, so a depth of 2 with square brackets is
    // [[]].
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) +
               std::string(static_cast<size_t>(depth), close);
    };
    EXPECT_TRUE(JsonValue::parse(nested(MaxJsonDepth, '[', ']')).value.has_value());

    // One level too many tests the edge, and a million levels must be refused without running out
    // of stack. The last text has no closers at all, yet the error must still be about depth.
    for (const std::string& deep : {nested(MaxJsonDepth + 1, '[', ']'), nested(1000000, '[', ']'),
                                    std::string(1000000, '[')}) {
        const JsonParseResult parsed = JsonValue::parse(deep);
        EXPECT_FALSE(parsed.value.has_value());
        EXPECT_EQ(parsed.error, "nesting deeper than 256 levels");
    }

    std::string objects;
    // Runs MaxJsonDepth + 1 times, one object too deep. The closers below match in number, so
    // depth is the only reason to refuse the text.
    for (int i = 0; i <= MaxJsonDepth; ++i) {
        objects += R"({"k":)";
    }
    objects += "1" + std::string(MaxJsonDepth + 1, '}');
    EXPECT_EQ(JsonValue::parse(objects).error, "nesting deeper than 256 levels");
}

}  // namespace
}  // namespace mudlark::platform
