// A read-only JSON document for game code.
//
// JsonValue is a cheap-to-copy view of one node of a parsed document; every copy shares the
// document, so a value stays usable after the value it was read from is gone. Reading never
// fails loudly: a missing key, an index out of range or a value of another type reads as null
// or as nullopt, so a caller checks only the values it needs. Objects keep their keys in
// document order (a repeated key keeps its last value). Parsing accepts one JSON text
// (RFC 8259, a leading UTF-8 byte-order mark allowed), refuses nesting deeper than
// MaxJsonDepth, and never throws. Built over nlohmann-json, which stays out of this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mudlark::platform {

// Arrays and objects nested deeper than this are refused: hostile input must not be able to
// exhaust the stack of code that walks the document.
inline constexpr int MaxJsonDepth = 256;

struct JsonParseResult;

class JsonValue {
public:
    // A null value.
    JsonValue() = default;

    // Parses `text`. On failure the result holds no value and `error` says where and why
    // ("line 1, column 6: syntax error ..."); parse does not log, since only the caller knows
    // what the text is: it logs the error naming its source.
    static JsonParseResult parse(std::string_view text);

    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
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

private:
    explicit JsonValue(std::shared_ptr<const void> node);

    // Points at a node inside a document it keeps alive (an aliasing shared_ptr); empty
    // means null.
    std::shared_ptr<const void> node_;
};

struct JsonParseResult {
    std::optional<JsonValue> value;
    std::string error;  // empty when value holds the document
};

}  // namespace mudlark::platform
