// JsonValue: reading documents, reads that miss, refused input.
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace mudlark::platform {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If parsing fails,
// the caller gets a null value, on which every read is harmless, and the test still ends as
// failed.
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
    // has() asks whether the member exists, while a read of a missing one gives nullopt, so
    // optional fields need no check beforehand.
    EXPECT_FALSE(apps.at(1).has("Id"));
    EXPECT_EQ(apps.at(1)["Id"].asString(), std::nullopt);
}

TEST(Json, ObjectsKeepKeysInDocumentOrderAndTheLastOfARepeatedKey) {
    const JsonValue root = parseOk(R"({"z": 1, "a": 2, "m": 3, "a": 4})");
    // A repeated key keeps the place of its first appearance and takes the value of its last. Here
    // "a" stays at index 1 but reads 4.
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root["a"].asInt(), 4);
    EXPECT_EQ(root.dump(), R"({"z":1,"a":4,"m":3})");
    EXPECT_EQ(root.keyAt(1), "a");
    EXPECT_EQ(root.valueAt(1).asInt(), 4);

    // A repeated key whose values are containers, among nested siblings.
    const JsonValue nested =
        parseOk(R"({"a": [1, [2, 3]], "b": {"c": [4], "d": {}}, "a": {"x": [5, {"y": 6}]}})");
    // The replaced array and the new object differ in size and depth. The members of "b", which
    // stands between them in the text, must not be mixed up with either.
    EXPECT_EQ(nested.dump(), R"({"a":{"x":[5,{"y":6}]},"b":{"c":[4],"d":{}}})");
    EXPECT_EQ(nested["a"]["x"].at(1)["y"].asInt(), 6);
    EXPECT_EQ(nested["b"]["c"].at(0).asInt(), 4);
}

TEST(Json, ValuesOutliveTheValueTheyWereReadFrom) {
    JsonValue inner;
    {
        const JsonValue root = parseOk(R"({"a": {"b": ["deep"]}})");
        // The root is destroyed at the end of this block, so the inner value has to keep the data
        // it points into alive by itself.
        inner = root["a"]["b"].at(0);
    }
    EXPECT_EQ(inner.asString(), "deep");
}

TEST(Json, MissingAndOutOfRangeReadsAreNull) {
    const JsonValue root = parseOk(R"({"list": [1], "text": "x", "nothing": null})");
    // The misses are absent keys, an index past the end, a key on an array, an index or key on a
    // string, an index on an object, and a default value. Each gives a null that can be read
    // further, so a long chain of reads needs only one check at its end.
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
        // Access by position past the end answers with an empty name and a null value and does not
        // fail.
        EXPECT_EQ(miss.keyAt(0), "");
        EXPECT_TRUE(miss.valueAt(0).isNull());
        EXPECT_FALSE(miss.has("x"));
        EXPECT_EQ(miss.asString(), std::nullopt);
        EXPECT_EQ(miss.asInt(), std::nullopt);
        EXPECT_EQ(miss.dump(), "null");
    }
    // Only has() can tell a stored null from a missing member, since both read as null.
    EXPECT_TRUE(root.has("nothing"));
    EXPECT_TRUE(root["nothing"].isNull());
}

TEST(Json, TypedReadsOfAnotherTypeAreNullopt) {
    // A row lists what each of the four typed reads must return for the same text, with nullopt
    // for a type that does not fit.
    struct Case {
        const char* json;
        std::optional<std::string> text;
        std::optional<int64_t> integer;
        std::optional<double> number;
        std::optional<bool> flag;
    };
    // Nothing is converted between types: the string "12" is no number and 0 is no flag. Numbers
    // are judged by value and not by spelling, so 3.0 and 1e3 count as integers while 3.5 does
    // not.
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
    // Text without a fraction is exact over the whole range of int64. A number written as a
    // decimal passes through a double and is accepted only up to 2^53 = 9007199254740992. Above
    // that, neighbouring doubles lie 2 apart, so the integer that was written can no longer be
    // known.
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
        // Failing as an integer does not make it less of a number: asNumber still gives the
        // nearest double.
        EXPECT_TRUE(v.isNumber());
        EXPECT_EQ(v.asInt(), c.integer);
        EXPECT_TRUE(v.asNumber().has_value());
    }
}

TEST(Json, GarbageIsRefusedWithAPosition) {
    // The text must be one complete value and nothing more, so a second value or stray letters
    // after the first are errors. Trailing commas, comments, single quotes and NaN are not JSON,
    // although some readers accept them.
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
    // The three bytes of the mark are skipped only as a prefix, and ordinary whitespace may
    // follow.
    EXPECT_EQ(parseOk("\xEF\xBB\xBF {\"a\": 1}\n")["a"].asInt(), 1);
}

TEST(Json, ANulByteDoesNotEndTheText) {
    // The explicit length of 7 keeps the zero byte and what follows it. A reader that stopped at
    // the zero would accept this as "[1]". Columns count from 1, so the byte is at column 4.
    const JsonParseResult parsed = JsonValue::parse(std::string("[1]\0[2]", 7));
    EXPECT_FALSE(parsed.value.has_value());
    EXPECT_EQ(parsed.error, "line 1, column 4: a NUL byte");
}

TEST(Json, NestingIsLimited) {
    // Builds the given number of opening brackets followed by as many closing ones.
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) +
               std::string(static_cast<size_t>(depth), close);
    };
    EXPECT_TRUE(JsonValue::parse(nested(MaxJsonDepth, '[', ']')).value.has_value());

    // The error comes at the first bracket that is too deep, so all three give column 257, even
    // the last one, which is never closed. The million levels would exhaust the stack of a
    // recursive reader without a limit.
    for (const std::string& deep : {nested(MaxJsonDepth + 1, '[', ']'), nested(1000000, '[', ']'),
                                    std::string(1000000, '[')}) {
        const JsonParseResult parsed = JsonValue::parse(deep);
        EXPECT_FALSE(parsed.value.has_value());
        EXPECT_EQ(parsed.error, "line 1, column 257: nesting deeper than 256 levels");
    }

    std::string objects;
    // The loop runs up to and including the limit, which makes one object too many.
    for (int i = 0; i <= MaxJsonDepth; ++i) {
        objects += R"({"k":)";
    }
    objects += "1" + std::string(MaxJsonDepth + 1, '}');
    // Each level takes five characters, so the brace that goes too deep stands at 5 * 256 + 1 =
    // 1281.
    EXPECT_EQ(JsonValue::parse(objects).error, "line 1, column " +
                                                   std::to_string(5 * MaxJsonDepth + 1) +
                                                   ": nesting deeper than 256 levels");
}

}  // namespace
}  // namespace mudlark::platform

namespace mudlark::platform {
namespace {

TEST(Json, LargeObjectsFindEveryKeyAndMergeRepeatedOnes) {
    std::string text = "{";
    // Five thousand different keys, followed by two repeats of early ones that must replace values
    // and not add members.
    for (int i = 0; i < 5000; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text += R"("k17":"again","k0":"first"})";
    const JsonValue root = parseOk(text);
    EXPECT_EQ(root.size(), 5000u);
    EXPECT_EQ(root["k4999"].asInt(), 4999);
    EXPECT_EQ(root["k2500"].asInt(), 2500);
    EXPECT_EQ(root["k17"].asString(), "again");
    EXPECT_EQ(root["k0"].asString(), "first");
    EXPECT_FALSE(root.has("k5000"));
    // Even in a large object a repeated key keeps its original place.
    EXPECT_EQ(root.keys()[17], "k17");
    EXPECT_EQ(root.members()[4999].first, "k4999");
}

TEST(Json, StringsAreStrictUtf8AndEscapesDecode) {
    struct Case {
        std::string json;
        std::optional<std::string> text;  // nullopt: refused
    };
    const Case cases[] = {
        {R"("a\"\\\/\b\f\n\r\t")", "a\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
        {R"("\ud83d")", std::nullopt},           // a lone high surrogate
        {R"("\ude00")", std::nullopt},           // a lone low surrogate
        {R"("\u12")", std::nullopt},             // too few hex digits
        {R"("\x41")", std::nullopt},             // not a JSON escape
        {"\"\xC0\xAF\"", std::nullopt},          // an overlong '/'
        {"\"\xED\xA0\x80\"", std::nullopt},      // an encoded surrogate
        {"\"\xF4\x90\x80\x80\"", std::nullopt},  // past U+10FFFF
        {"\"\xE2\x82\"", std::nullopt},          // a cut sequence
        {"\"tab\there\"", std::nullopt},         // a raw control character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const JsonParseResult parsed = JsonValue::parse(c.json);
        if (c.text) {
            ASSERT_TRUE(parsed.value) << parsed.error;
            EXPECT_EQ(parsed.value->asString(), c.text);
        } else {
            EXPECT_FALSE(parsed.value);
            // rfind with a start of 0 matches only at the beginning, so the message must open with
            // the position.
            EXPECT_EQ(parsed.error.rfind("line 1, column ", 0), 0u) << parsed.error;
        }
    }
}

TEST(Json, DumpedTextReadsBackAsTheSameDocument) {
    for (const char* text : {R"([-0.0,3.0,1e300,0.1,-7,9223372036854775807])",
                             R"({"a":"\u0000\u001f\"\\","b":[{},[]],"c":null})"}) {
        SCOPED_TRACE(text);
        // The first dump is compared with a second and not with the source, because a number may
        // be written in another form the first time, as 1e300 is.
        const std::string dumped = parseOk(text).dump();
        EXPECT_EQ(parseOk(dumped).dump(), dumped);
    }
    // Doubles keep a mark of their kind (3.0 stays 3.0, and the minus of zero survives), while the
    // integer 2 gets no fraction.
    EXPECT_EQ(parseOk("[-0.0, 3.0, 1e300, 2]").dump(), "[-0.0,3.0,1e+300,2]");
}

// Decimals are read as the double nearest the written value, whatever their length: each is
// checked against the C library's reading of the same text.
TEST(Json, DecimalsReadAsTheNearestDouble) {
    // Hand-picked texts, among them values without an exact double, negative zero, and more digits
    // than a double can hold.
    std::vector<std::string> texts = {"0.1",
                                      "-0.0",
                                      "0.3",
                                      "8.2",
                                      "-7.7",
                                      "1.25",
                                      "0.0001",
                                      "5e-1",
                                      "9007199254.740993",
                                      "123456789012345.6",
                                      "0.123456789012345",
                                      "1234567890123456.7",
                                      "2.2250738585072014"};
    // Up to 17 digits, split anywhere between the whole part and the fraction.
    std::mt19937_64 random(18);
    // The generator has a fixed seed, so a failing text turns up again on the next run. At most 9
    // digits before the point and 8 after it give the 17.
    for (int i = 0; i < 20000; ++i) {
        const int whole = int(random() % 10);
        const int fraction = 1 + int(random() % 8);
        std::string t = random() % 2 ? "-" : "";
        // The remainder limits the whole part to that many digits: with 3 it lies between 0 and
        // 999. Printing it as a number avoids leading zeros, which JSON forbids.
        t += whole ? std::to_string(random() % uint64_t(std::pow(10, whole))) : "0";
        t += '.';
        for (int d = 0; d < fraction; ++d)
            t += char('0' + random() % 10);
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const JsonParseResult parsed = JsonValue::parse(text);
        ASSERT_TRUE(parsed.value) << parsed.error;
        const double expected = std::strtod(text.c_str(), nullptr);
        const std::optional<double> read = parsed.value->asNumber();
        ASSERT_TRUE(read);
        // The bytes are compared because == would take -0.0 and 0.0 as equal.
        EXPECT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << *read << " " << expected;
    }
}

TEST(Json, NumbersOutsideADoubleAreRefusedAndTinyOnesReadAsZero) {
    // Too large is an error at the start of the number, whereas too small quietly becomes zero,
    // the nearest double.
    EXPECT_EQ(JsonValue::parse("[1e999]").error,
              "line 1, column 2: a number too large for a double");
    EXPECT_EQ(JsonValue::parse("-1e400").error,
              "line 1, column 1: a number too large for a double");
    EXPECT_EQ(parseOk("1e-400").asNumber(), 0.0);
    // Several of these are accepted by strtod, so a reader that merely handed the text to the C
    // library would let them through.
    for (const char* bad : {"01", "-", "1.", ".5", "1e", "+1", "0x10", "1e+"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(JsonValue::parse(bad).value);
    }
}

TEST(Json, LimitsRefuseTheTextWhereItPassesThem) {
    struct Case {
        JsonLimits limits;
        std::string json;
        std::string error;
    };
    // Over-long strings are reported at their closing quote, for keys as well as values: in the
    // first row the quote after "abcde" is column 16. Extra members are reported where they begin.
    // In the values row the outer array, the first inner one and its 1 make three, so the second
    // inner array at column 7 is the fourth.
    const Case cases[] = {
        {{.maxStringBytes = 4},
         R"(["abcd", "abcde"])",
         "line 1, column 16: a string longer than 4 bytes"},
        {{.maxStringBytes = 4},
         R"({"abcde": 1})",
         "line 1, column 8: a string longer than 4 bytes"},
        {{.maxMembers = 2},
         "[1, 2, 3]",
         "line 1, column 8: more than 2 members in one array or object"},
        {{.maxMembers = 2},
         R"({"a":1,"b":2,"c":3})",
         "line 1, column 14: more than 2 members in one array or object"},
        {{.maxValues = 3}, "[[1], [2]]", "line 1, column 7: more than 3 values"},
        {{.maxDepth = 2}, "\n [[[1]]]", "line 2, column 4: nesting deeper than 2 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonValue::parse(c.json, c.limits).error, c.error);
    }
    // Everything here sits exactly on its limit. The values are the object, the array, the string
    // and the 1, which makes four, so keys are not counted as values.
    EXPECT_TRUE(JsonValue::parse(R"({"abcd": ["abcd", 1]})",
                                 {.maxStringBytes = 4, .maxMembers = 2, .maxValues = 4})
                    .value);
}

TEST(Json, QuotingAlwaysGivesValidJsonInValidUtf8) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c\n\r\t", R"("a\"b\\c\n\r\t")"},
        {std::string("nul\0x\x01\x7f", 7), R"("nul\u0000x\u0001\u007f")"},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"bad \xFF\xFE end", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD end\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        const std::string quoted = jsonQuote(c.text);
        EXPECT_EQ(quoted, c.quoted);
        // Reading the result back checks that it is accepted even when the input was broken.
        EXPECT_TRUE(JsonValue::parse(quoted).value) << JsonValue::parse(quoted).error;
    }
}

}  // namespace
}  // namespace mudlark::platform
