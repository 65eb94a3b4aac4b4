// JsonValue over nlohmann-json (ordered_json, so keys keep document order).
//
// Parsing goes through nlohmann's SAX interface with its own DOM builder behind a depth
// guard: that reports errors without exceptions and stops at the first level too deep,
// before any of it is built.
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <utility>

namespace mudlark::platform {

namespace {

using Json = nlohmann::ordered_json;

// nlohmann's DOM builder with a nesting limit and the error kept as text.
class BoundedDomBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit BoundedDomBuilder(Json& root) : dom_(root, /*allow_exceptions=*/false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& text) { return dom_.number_float(v, text); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) { return dom_.key(v); }

    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object() {
        // depth_ counts the containers open now, not those seen so far: [[],[]] peaks at 2 because
        // each close gives its level back.
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }

    // nlohmann calls this on a syntax error. The position argument is dropped because ex.what()
    // already names line and column; returning false ends the parse.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        error_ = describe(ex.what());
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // Counts the level before testing it, so 256 nested arrays pass and the 257th fails. Callers
    // put this before &&, which keeps the DOM builder from seeing the refused container.
    bool enter() {
        if (++depth_ > MaxJsonDepth) {
            error_ = "nesting deeper than " + std::to_string(MaxJsonDepth) + " levels";
            return false;
        }
        return true;
    }

    // "[json.exception.parse_error.101] parse error at line 1, column 6: syntax error ..."
    // -> "line 1, column 6: syntax error ..."
    static std::string describe(std::string_view what) {
        if (const size_t end = what.find("] "); end != std::string_view::npos) {
            what.remove_prefix(end + 2);
        }
        constexpr std::string_view Lead = "parse error at ";
        if (what.starts_with(Lead)) {
            what.remove_prefix(Lead.size());
        }
        return std::string(what);
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    std::string error_;
};

// Undoes the type erasure that keeps nlohmann out of the header. An empty node_ gives nullptr, so
// callers check for that first.
const Json* asNode(const std::shared_ptr<const void>& node) {
    return static_cast<const Json*>(node.get());
}

}  // namespace

JsonValue::JsonValue(std::shared_ptr<const void> node) : node_(std::move(node)) {}

// Each failure path leaves result.value empty and sets result.error; exceptions such as a failed
// allocation become error text too.
JsonParseResult JsonValue::parse(std::string_view text) {
    JsonParseResult result;
    // nlohmann stops at a NUL as if the text ended there; JSON allows none anywhere.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.error = "NUL byte at offset " + std::to_string(nul);
        return result;
    }
    try {
        auto root = std::make_shared<Json>();
        BoundedDomBuilder builder(*root);
        // Strict mode makes text after the first value an error, so "{} 1" is refused.
        const bool ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder,
                                        nlohmann::json::input_format_t::json, /*strict=*/true);
        if (!ok) {
            result.error = builder.error().empty() ? "not valid JSON" : builder.error();
            return result;
        }
        // Read before root is moved from: arguments are evaluated in no fixed order, so root.get()
        // inside the call below could yield null.
        const Json* top = root.get();
        result.value = JsonValue(std::shared_ptr<const void>(std::move(root), top));
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "not valid JSON";
    }
    return result;
}

bool JsonValue::isObject() const {
    return node_ && asNode(node_)->is_object();
}
bool JsonValue::isArray() const {
    return node_ && asNode(node_)->is_array();
}
bool JsonValue::isString() const {
    return node_ && asNode(node_)->is_string();
}
bool JsonValue::isNumber() const {
    return node_ && asNode(node_)->is_number();
}
bool JsonValue::isBool() const {
    return node_ && asNode(node_)->is_boolean();
}
// An empty pointer and a stored JSON null look the same here; has() tells a key holding null from
// an absent key.
bool JsonValue::isNull() const {
    return !node_ || asNode(node_)->is_null();
}

bool JsonValue::has(std::string_view key) const {
    return isObject() && asNode(node_)->contains(key);
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!isObject()) {
        return {};
    }
    const Json& object = *asNode(node_);
    // ordered_json keeps its members in a vector, so this lookup is a linear scan.
    const auto found = object.find(key);
    if (found == object.end()) {
        return {};
    }
    // Shares ownership with node_ but points at the member's value. The address stays good because
    // the document is only read after parsing.
    return JsonValue(std::shared_ptr<const void>(node_, &*found));
}

JsonValue JsonValue::at(size_t i) const {
    if (!isArray() || i >= asNode(node_)->size()) {
        return {};
    }
    return JsonValue(std::shared_ptr<const void>(node_, &(*asNode(node_))[i]));
}

size_t JsonValue::size() const {
    return isArray() || isObject() ? asNode(node_)->size() : 0;
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> names;
    if (isObject()) {
        for (const auto& [name, value] : asNode(node_)->items()) {
            names.push_back(name);
        }
    }
    return names;
}

std::optional<std::string> JsonValue::asString() const {
    if (!isString()) {
        return std::nullopt;
    }
    // get_ref throws on a type mismatch, hence the check above. The string is copied out, so it
    // does not depend on the document.
    return asNode(node_)->get_ref<const Json::string_t&>();
}

std::optional<int64_t> JsonValue::asInt() const {
    if (!isNumber()) {
        return std::nullopt;
    }
    const Json& n = *asNode(node_);
    // is_number_integer() is also true for unsigned values, so they are excluded here. The parser
    // stores 5 as unsigned and -5 as signed.
    if (n.is_number_integer() && !n.is_number_unsigned()) {
        return n.get<int64_t>();
    }
    if (n.is_number_unsigned()) {
        const uint64_t u = n.get<uint64_t>();
        // 9223372036854775807 passes; one more would not fit int64_t and is refused instead of
        // wrapping to a negative number.
        if (u > static_cast<uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<int64_t>(u);
    }
    // Beyond 2^53 a double no longer tells which integer was written (an integer literal
    // too large for int64 lands here too, rounded).
    const double d = n.get<double>();
    constexpr double Exact = 9007199254740992.0;
    // These tests must come before the cast, as converting a double outside int64_t's range is
    // undefined. 1e3 gives 1000; 3.5 fails the trunc test and 1e300 the magnitude test.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > Exact) {
        return std::nullopt;
    }
    return static_cast<int64_t>(d);
}

std::optional<double> JsonValue::asNumber() const {
    if (!isNumber()) {
        return std::nullopt;
    }
    // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
    return asNode(node_)->get<double>();
}

std::optional<bool> JsonValue::asBool() const {
    if (!isBool()) {
        return std::nullopt;
    }
    return asNode(node_)->get<bool>();
}

std::string JsonValue::dump() const {
    if (!node_) {
        return "null";
    }
    try {
        // Indent -1 keeps everything on one line, and the replace handler writes U+FFFD for
        // invalid UTF-8 where the default would throw.
        return asNode(node_)->dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

}  // namespace mudlark::platform
