// A read-only JSON document for game code, and JSON text for strings.
//
// JsonValue is a cheap-to-copy view of one node of a parsed document; every copy shares the
// document, so a value stays usable after the value it was read from is gone. Reading never
// fails loudly: a missing key, an index out of range or a value of another type reads as null
// or as nullopt, so a caller checks only the values it needs. Objects keep their keys in
// document order (a repeated key keeps its first place and its last value).
//
// Parsing accepts one JSON text (RFC 8259, strict UTF-8, a leading byte-order mark allowed),
// takes time linear in the text (key lookups in large objects go through a sorted index),
// never throws and never recurses deeper than the depth limit. The limits bound what the text
// may make the parser build; a text past one is refused, naming the line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mudlark::platform {

// Arrays and objects nested deeper than this are refused: hostile input must not be able to
// exhaust the stack of code that walks the document.
inline constexpr int MaxJsonDepth = 256;

// A string, an array or object, or a document past 2^32 - 1 bytes, members or values is refused
// whatever the limits say: the document counts them in 32 bits.
struct JsonLimits {
    int maxDepth = MaxJsonDepth;
    size_t maxStringBytes = size_t(1) << 24;  // a key or a string value, after unescaping
    size_t maxMembers = 4'000'000;            // elements of one array or members of one object
    size_t maxValues = 16'000'000;            // values in the whole document
};

struct JsonParseResult;

class JsonValue {
public:
    // A null value.
    JsonValue() = default;

    // Parses `text`. On failure the result holds no value and `error` says where and why
    // ("line 1, column 6: expected a value"); parse does not log, since only the caller knows
    // what the text is: it logs the error naming its source.
    static JsonParseResult parse(std::string_view text, const JsonLimits& limits = {});

    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    // A number written without fraction or exponent that fits int64.
    bool isInteger() const;
    bool isBool() const;
    bool isNull() const;  // also true for a missing key or an index out of range

    // Objects: whether `key` is present. False for anything else.
    bool has(std::string_view key) const;
    // Objects: the value at `key`; null when absent or when this is not an object.
    JsonValue operator[](std::string_view key) const;
    // Arrays: element `i`; null when out of range or when this is not an array.
    JsonValue at(size_t i) const;
    // Number of elements of an array or members of an object; 0 for anything else.
    size_t size() const;
    // Objects: the keys in document order. Empty for anything else.
    std::vector<std::string> keys() const;
    // Objects: the members in document order (the views live as long as the document).
    std::vector<std::pair<std::string_view, JsonValue>> members() const;
    // Objects: the name and the value of member `i` in document order, without building a list;
    // "" and null past the end or for anything else (the name lives as long as the document).
    std::string_view keyAt(size_t i) const;
    JsonValue valueAt(size_t i) const;

    // Typed reads: nullopt when the value has another type. No conversions between strings
    // and numbers.
    std::optional<std::string> asString() const;
    // Integers in int64 range, and numbers written with a fraction or exponent whose value is
    // a whole number of magnitude at most 2^53 (3.0, 1e3). Anything else (3.5, 2^63, 1e300)
    // is nullopt.
    std::optional<int64_t> asInt() const;
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;

    // Compact JSON text of this value ("null" for a missing one).
    std::string dump() const;

    struct Node;
    struct Document;

private:
    JsonValue(std::shared_ptr<const Document> document, const Node* node);
    JsonValue child(const Node* node) const { return JsonValue(document_, node); }

    // The document this value's node lives in, kept alive by every value read from it; no
    // node means null.
    std::shared_ptr<const Document> document_;
    const Node* node_ = nullptr;
};

struct JsonParseResult {
    std::optional<JsonValue> value;
    std::string error;  // empty when value holds the document
};

// `text` as a JSON string literal, quotes included. Control characters are escaped, and bytes
// that are not UTF-8 become U+FFFD, so the result is always valid JSON in valid UTF-8 whatever
// the text holds (a library's error text, a downloaded name).
std::string jsonQuote(std::string_view text);

}  // namespace mudlark::platform
