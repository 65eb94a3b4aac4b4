// JsonValue: a recursive-descent reader of our own into one flat document.
//
// A document is one vector of small fixed-size nodes, each container's children side by side,
// and one buffer of every string's bytes: parsing a large scene makes a handful of allocations,
// not one or more per value. Every byte of the text is looked at a bounded number of times;
// objects with more than a few members get an index of their keys sorted once when the object
// closes, so neither building nor reading a large object is quadratic. Recursion is bounded by
// the depth limit.
#include "platform/json/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <type_traits>

namespace mudlark::platform {

// Trivial, so that the vectors of nodes grow and move by plain copies of bytes; a
// value-initialised node (`Node{}`) is null.
struct JsonValue::Node {
    enum class Kind : uint8_t { Null, Bool, Integer, Number, String, Array, Object };
    Kind kind;
    bool flag;
    uint32_t count;  // a container's children; a string's bytes
    union {
        int64_t integer;
        double number;
        uint64_t first;  // a container's first child in `nodes`; a string's first byte in `chars`
    };
    uint64_t key;  // an object member's name: its first byte in `chars`
    uint32_t keyLength;
    uint32_t sorted;  // objects past SmallObject members: where their key order starts in byKey
};

struct JsonValue::Document {
    std::vector<Node> nodes;  // the root last
    std::string chars;        // every string and key, unescaped, back to back
    // For each object past SmallObject members, its members' places sorted by key.
    std::vector<uint32_t> byKey;

    const Node* child(const Node& container, size_t i) const { return &nodes[container.first + i]; }
    std::string_view text(const Node& string) const {
        return {chars.data() + string.first, string.count};
    }
    std::string_view keyOf(const Node& member) const {
        return {chars.data() + member.key, member.keyLength};
    }
};

namespace {

using Node = JsonValue::Node;
static_assert(std::is_trivial_v<Node> && sizeof(Node) == 32);
using Kind = Node::Kind;

// Up to this many members a key is found by a scan, which is faster than an index.
constexpr size_t SmallObject = 8;

// The most nodes a parse reserves room for up front (64 MB of them).
constexpr size_t ReservedNodes = (size_t(64) << 20) / sizeof(JsonValue::Node);

// The length of the well-formed UTF-8 sequence starting at text[pos] (a byte of 0x80 or more):
// 2 to 4, or 0 when it is not one (a stray continuation byte, an overlong form, a surrogate,
// past U+10FFFF, or cut short).
size_t utf8SequenceLength(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) { return uint8_t(text[pos + i]); };
    const uint8_t lead = byte(0);
    size_t length;
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return overlong || surrogate || cp > 0x10FFFF ? 0 : length;
}

using Document = JsonValue::Document;

// The member of an object named `key`, or null.
const Node* findMember(const Document& doc, const Node& object, std::string_view key) {
    const Node* members = doc.nodes.data() + object.first;
    if (object.count <= SmallObject) {
        for (size_t i = 0; i < object.count; ++i) {
            if (doc.keyOf(members[i]) == key) {
                return &members[i];
            }
        }
        return nullptr;
    }
    const auto order = doc.byKey.begin() + object.sorted;
    const auto found =
        std::lower_bound(order, order + object.count, key,
                         [&](uint32_t i, std::string_view k) { return doc.keyOf(members[i]) < k; });
    if (found != order + object.count && doc.keyOf(members[*found]) == key) {
        return &members[*found];
    }
    return nullptr;
}

// Merges repeated keys among the object's members, members[base..] (first place, last value),
// dropping the repeats off the end of the vector, and appends a large object's key order to
// the document's index.
void finishObject(Document& doc, std::vector<Node>& members, size_t base, Node& object) {
    Node* m = members.data() + base;
    const size_t n = members.size() - base;
    const auto key = [&](uint32_t i) { return doc.keyOf(m[i]); };
    if (n <= SmallObject) {
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            size_t j = 0;
            while (j < kept && doc.keyOf(m[j]) != doc.keyOf(m[i])) {
                ++j;
            }
            m[j == kept ? kept++ : j] = m[i];
        }
        members.resize(base + kept);
        return;
    }
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    std::vector<bool> dropped;
    for (size_t run = 0; run < n;) {
        size_t end = run + 1;
        while (end < n && key(order[end]) == key(order[run])) {
            ++end;
        }
        if (end - run > 1) {
            dropped.resize(n, false);
            m[order[run]] = m[order[end - 1]];
            for (size_t k = run + 1; k < end; ++k) {
                dropped[order[k]] = true;
            }
        }
        run = end;
    }
    size_t kept = n;
    if (!dropped.empty()) {
        kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!dropped[i]) {
                m[kept++] = m[i];
            }
        }
        members.resize(base + kept);
        if (kept <= SmallObject) {
            return;
        }
        order.resize(kept);
        for (uint32_t i = 0; i < kept; ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    }
    object.sorted = uint32_t(doc.byKey.size());
    doc.byKey.insert(doc.byKey.end(), order.begin(), order.end());
}

class Reader {
public:
    Reader(std::string_view text, const JsonLimits& limits, Document& doc)
        : text_(text), doc_(doc) {
        constexpr size_t Most = std::numeric_limits<uint32_t>::max();
        maxStringBytes_ = std::min(limits.maxStringBytes, Most);
        maxMembers_ = std::min(limits.maxMembers, Most);
        maxValues_ = std::min(limits.maxValues, Most);
        maxDepth_ = limits.maxDepth;
        // Room for the most the text can hold, so that nothing is copied to grow: unescaping
        // never lengthens a string, and values take two bytes each but the last. Pages never
        // written are never touched, so the unused room costs address space only; past
        // ReservedNodes nodes the vectors grow as usual.
        doc_.chars.reserve(text.size());
        const size_t nodes = std::min({text.size() / 2 + 1, maxValues_ + 1, ReservedNodes});
        doc_.nodes.reserve(nodes);
        pending_.reserve(nodes);
    }

    // Parses the whole text; the root is the document's last node.
    bool document() {
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        if (text_.starts_with(Bom)) {
            pos_ = Bom.size();
        }
        skipSpace();
        if (!value(0)) {
            return false;
        }
        skipSpace();
        if (pos_ != text_.size()) {
            return fail(text_[pos_] == '\0' ? "a NUL byte"
                                            : "text after the end of the JSON value");
        }
        doc_.nodes.push_back(pending_.back());
        return true;
    }

    // "line L, column C: reason", the column counted in bytes from 1.
    std::string error() const {
        size_t line = 1;
        size_t lineStart = 0;
        const size_t at = std::min(errorAt_, text_.size());
        for (size_t i = 0; i < at; ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
               ": " + reason_;
    }

private:
    bool fail(std::string reason) {
        errorAt_ = pos_;
        reason_ = std::move(reason);
        return false;
    }

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                break;
            }
            ++pos_;
        }
    }

    bool countValue() {
        if (++values_ > maxValues_) {
            return fail("more than " + std::to_string(maxValues_) + " values");
        }
        return true;
    }

    // Reads one value onto the end of pending_.
    bool value(int depth) {
        if (!countValue()) {
            return false;
        }
        if (pos_ >= text_.size()) {
            return fail("expected a value, found the end of the text");
        }
        Node& out = pending_.emplace_back();
        switch (text_[pos_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"': {
                out.kind = Kind::String;
                const uint64_t first = doc_.chars.size();
                if (!string()) {
                    return false;
                }
                Node& read = pending_.back();
                read.first = first;
                read.count = uint32_t(doc_.chars.size() - first);
                return true;
            }
            case 't':
                out.kind = Kind::Bool;
                out.flag = true;
                return word("true");
            case 'f':
                out.kind = Kind::Bool;
                return word("false");
            case 'n':
                return word("null");
            default:
                return number(out);
        }
    }

    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) {
            return fail("expected a value");
        }
        pos_ += w.size();
        return true;
    }

    bool enter(int depth) {
        if (depth > maxDepth_) {
            return fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
        }
        return true;
    }

    bool tooMany(size_t count) {
        if (count >= maxMembers_) {
            fail("more than " + std::to_string(maxMembers_) + " members in one " +
                 "array or object");
            return true;
        }
        return false;
    }

    // Moves the children read since `base` into the document side by side and makes the
    // container's node, which stays last in pending_, point at them.
    void close(size_t base) {
        Node& container = pending_[base - 1];
        container.first = doc_.nodes.size();
        container.count = uint32_t(pending_.size() - base);
        doc_.nodes.insert(doc_.nodes.end(), pending_.begin() + std::ptrdiff_t(base),
                          pending_.end());
        pending_.resize(base);
    }

    // The container's node is the last of pending_; its children go after it until it closes.
    bool array(int depth) {
        if (!enter(depth)) {
            return false;
        }
        pending_.back().kind = Kind::Array;
        const size_t base = pending_.size();
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            close(base);
            return true;
        }
        for (;;) {
            if (tooMany(pending_.size() - base)) {
                return false;
            }
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                skipSpace();
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                close(base);
                return true;
            }
            return fail("expected ',' or ']' in an array");
        }
    }

    bool object(int depth) {
        if (!enter(depth)) {
            return false;
        }
        pending_.back().kind = Kind::Object;
        const size_t base = pending_.size();
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            close(base);
            return true;
        }
        for (;;) {
            if (tooMany(pending_.size() - base)) {
                return false;
            }
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                return fail("expected a key in double quotes");
            }
            const uint64_t key = doc_.chars.size();
            if (!string()) {
                return false;
            }
            const uint32_t keyLength = uint32_t(doc_.chars.size() - key);
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') {
                return fail("expected ':' after a key");
            }
            ++pos_;
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            pending_.back().key = key;
            pending_.back().keyLength = keyLength;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                skipSpace();
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                finishObject(doc_, pending_, base, pending_[base - 1]);
                close(base);
                return true;
            }
            return fail("expected ',' or '}' in an object");
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    long hex4() {
        if (pos_ + 4 > text_.size()) {
            return -1;
        }
        long v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(text_[pos_ + size_t(i)]);
            if (d < 0) {
                return -1;
            }
            v = v * 16 + d;
        }
        pos_ += 4;
        return v;
    }

    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    bool escape(std::string& out) {
        ++pos_;  // the backslash
        if (pos_ >= text_.size()) {
            return fail("unterminated string");
        }
        const char c = text_[pos_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                --pos_;
                return fail("unknown escape in a string");
        }
        const long first = hex4();
        if (first < 0) {
            return fail("\\u needs four hex digits");
        }
        uint32_t cp = uint32_t(first);
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("a low surrogate without a high one");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") {
                return fail("a high surrogate without a low one");
            }
            pos_ += 2;
            const long second = hex4();
            if (second < 0xDC00 || second > 0xDFFF) {
                return fail("a high surrogate without a low one");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(second) - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // Appends the string's bytes, unescaped, to the document's characters.
    bool string() {
        std::string& out = doc_.chars;
        const size_t start = out.size();
        ++pos_;  // the opening quote
        for (;;) {
            // Plain bytes are copied in runs.
            const size_t run = pos_;
            while (pos_ < text_.size()) {
                const uint8_t c = uint8_t(text_[pos_]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++pos_;
            }
            out.append(text_.data() + run, pos_ - run);
            if (out.size() - start > maxStringBytes_) {
                return fail("a string longer than " + std::to_string(maxStringBytes_) + " bytes");
            }
            if (pos_ >= text_.size()) {
                return fail("unterminated string");
            }
            const uint8_t c = uint8_t(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!escape(out)) {
                    return false;
                }
            } else if (c < 0x20) {
                return fail(c == 0 ? "a NUL byte" : "a control character in a string");
            } else {
                const size_t length = utf8SequenceLength(text_, pos_);
                if (length == 0) {
                    return fail("a string that is not UTF-8");
                }
                out.append(text_.data() + pos_, length);
                pos_ += length;
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A well-formed decimal with a point, no exponent and at most 15 digits, read as w / 10^k
    // for the integer w of all its digits and the k digits after the point. Both are exact
    // doubles (w < 2^53, k <= 15), so the one division rounds correctly: the same double
    // std::from_chars reads, for a fraction of its cost. nullopt for longer numbers.
    static std::optional<double> shortDecimal(const char* first, const char* last) {
        static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = *first == '-';
        uint64_t w = 0;
        int digits = 0;
        int after = -1;
        for (const char* p = first + (negative ? 1 : 0); p < last; ++p) {
            if (*p == '.') {
                after = 0;
                continue;
            }
            if (++digits > 15) {
                return std::nullopt;
            }
            w = w * 10 + uint64_t(*p - '0');
            if (after >= 0) {
                ++after;
            }
        }
        const double d = double(w) / Pow10[after];
        return negative ? -d : d;
    }

    bool number(Node& out) {
        const size_t start = pos_;
        const auto at = [&](size_t i) { return i < text_.size() ? text_[i] : '\0'; };
        if (at(pos_) == '-') {
            ++pos_;
        }
        if (at(pos_) == '0') {
            ++pos_;
        } else if (isDigit(at(pos_))) {
            while (isDigit(at(pos_))) {
                ++pos_;
            }
        } else {
            pos_ = start;
            return fail(at(pos_) == '\0' && pos_ < text_.size() ? "a NUL byte"
                                                                : "expected a value");
        }
        bool integral = true;
        bool exponent = false;
        if (at(pos_) == '.') {
            integral = false;
            ++pos_;
            if (!isDigit(at(pos_))) {
                return fail("expected a digit after the decimal point");
            }
            while (isDigit(at(pos_))) {
                ++pos_;
            }
        }
        if (at(pos_) == 'e' || at(pos_) == 'E') {
            integral = false;
            exponent = true;
            ++pos_;
            if (at(pos_) == '+' || at(pos_) == '-') {
                ++pos_;
            }
            if (!isDigit(at(pos_))) {
                return fail("expected a digit in the exponent");
            }
            while (isDigit(at(pos_))) {
                ++pos_;
            }
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (integral) {
            int64_t i = 0;
            const auto [end, ec] = std::from_chars(first, last, i);
            if (ec == std::errc() && end == last) {
                out.kind = Kind::Integer;
                out.integer = i;
                return true;
            }
        }
        if (!integral && !exponent) {
            if (const std::optional<double> exact = shortDecimal(first, last)) {
                out.kind = Kind::Number;
                out.number = *exact;
                return true;
            }
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(first, last, d);
        if (ec == std::errc::result_out_of_range) {
            // Too small to tell from zero reads as zero; too large to hold is refused.
            const std::string copy(first, last);
            d = std::strtod(copy.c_str(), nullptr);
            if (!std::isfinite(d)) {
                pos_ = start;
                return fail("a number too large for a double");
            }
        } else if (ec != std::errc() || end != last) {
            pos_ = start;
            return fail("expected a number");
        }
        out.kind = Kind::Number;
        out.number = d;
        return true;
    }

    std::string_view text_;
    Document& doc_;
    // Values read whose container has not closed yet, each container before its children.
    std::vector<Node> pending_;
    size_t maxStringBytes_;
    size_t maxMembers_;
    size_t maxValues_;
    int maxDepth_;
    size_t pos_ = 0;
    size_t values_ = 0;
    size_t errorAt_ = 0;
    std::string reason_;
};

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        if (c >= 0x80) {
            // Copy a whole valid sequence, else one U+FFFD for the bad byte.
            const size_t length = utf8SequenceLength(text, i);
            if (length) {
                out.append(text.data() + i, length);
                i += length;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += Hex[c >> 4];
                    out += Hex[c & 0xF];
                } else {
                    out += char(c);
                }
        }
        ++i;
    }
    out += '"';
}

void dumpNode(std::string& out, const Document& doc, const Node& n) {
    switch (n.kind) {
        case Kind::Null:
            out += "null";
            return;
        case Kind::Bool:
            out += n.flag ? "true" : "false";
            return;
        case Kind::Integer:
            out += std::to_string(n.integer);
            return;
        case Kind::Number: {
            char buffer[32];
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n.number);
            const std::string_view text(buffer, ec == std::errc() ? size_t(end - buffer) : 0);
            out += text;
            // A number read with a fraction or exponent is written with one, so that it reads
            // back as the same kind of number (-0.0 stays -0.0, not the integer 0).
            if (text.find_first_of(".e") == std::string_view::npos) {
                out += ".0";
            }
            return;
        }
        case Kind::String:
            appendQuoted(out, doc.text(n));
            return;
        case Kind::Array:
            out += '[';
            for (size_t i = 0; i < n.count; ++i) {
                if (i) {
                    out += ',';
                }
                dumpNode(out, doc, *doc.child(n, i));
            }
            out += ']';
            return;
        case Kind::Object:
            out += '{';
            for (size_t i = 0; i < n.count; ++i) {
                if (i) {
                    out += ',';
                }
                const Node& member = *doc.child(n, i);
                appendQuoted(out, doc.keyOf(member));
                out += ':';
                dumpNode(out, doc, member);
            }
            out += '}';
            return;
    }
}

}  // namespace

std::string jsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

JsonValue::JsonValue(std::shared_ptr<const Document> document, const Node* node)
    : document_(std::move(document)), node_(node) {}

JsonParseResult JsonValue::parse(std::string_view text, const JsonLimits& limits) {
    JsonParseResult result;
    auto doc = std::make_shared<Document>();
    Reader reader(text, limits, *doc);
    if (!reader.document()) {
        result.error = reader.error();
        return result;
    }
    const Node* root = &doc->nodes.back();
    result.value = JsonValue(std::move(doc), root);
    return result;
}

bool JsonValue::isObject() const {
    return node_ && node_->kind == Kind::Object;
}
bool JsonValue::isArray() const {
    return node_ && node_->kind == Kind::Array;
}
bool JsonValue::isString() const {
    return node_ && node_->kind == Kind::String;
}
bool JsonValue::isNumber() const {
    return node_ && (node_->kind == Kind::Integer || node_->kind == Kind::Number);
}
bool JsonValue::isInteger() const {
    return node_ && node_->kind == Kind::Integer;
}
bool JsonValue::isBool() const {
    return node_ && node_->kind == Kind::Bool;
}
bool JsonValue::isNull() const {
    return !node_ || node_->kind == Kind::Null;
}

bool JsonValue::has(std::string_view key) const {
    return isObject() && findMember(*document_, *node_, key);
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!isObject()) {
        return {};
    }
    const Node* member = findMember(*document_, *node_, key);
    return member ? child(member) : JsonValue();
}

JsonValue JsonValue::at(size_t i) const {
    if (!isArray() || i >= node_->count) {
        return {};
    }
    return child(document_->child(*node_, i));
}

size_t JsonValue::size() const {
    return isArray() || isObject() ? node_->count : 0;
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    if (isObject()) {
        out.reserve(node_->count);
        for (size_t i = 0; i < node_->count; ++i) {
            out.emplace_back(document_->keyOf(*document_->child(*node_, i)));
        }
    }
    return out;
}

std::vector<std::pair<std::string_view, JsonValue>> JsonValue::members() const {
    std::vector<std::pair<std::string_view, JsonValue>> out;
    if (isObject()) {
        out.reserve(node_->count);
        for (size_t i = 0; i < node_->count; ++i) {
            const Node* member = document_->child(*node_, i);
            out.emplace_back(document_->keyOf(*member), child(member));
        }
    }
    return out;
}

std::string_view JsonValue::keyAt(size_t i) const {
    if (!isObject() || i >= node_->count) {
        return {};
    }
    return document_->keyOf(*document_->child(*node_, i));
}

JsonValue JsonValue::valueAt(size_t i) const {
    if (!isObject() || i >= node_->count) {
        return {};
    }
    return child(document_->child(*node_, i));
}

std::optional<std::string> JsonValue::asString() const {
    if (!isString()) {
        return std::nullopt;
    }
    return std::string(document_->text(*node_));
}

std::optional<int64_t> JsonValue::asInt() const {
    if (isInteger()) {
        return node_->integer;
    }
    if (!isNumber()) {
        return std::nullopt;
    }
    // Beyond 2^53 a double no longer tells which integer was written (an integer literal
    // too large for int64 lands here too, rounded).
    const double d = node_->number;
    constexpr double Exact = 9007199254740992.0;
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > Exact) {
        return std::nullopt;
    }
    return static_cast<int64_t>(d);
}

std::optional<double> JsonValue::asNumber() const {
    if (isInteger()) {
        return double(node_->integer);
    }
    if (!isNumber()) {
        return std::nullopt;
    }
    return node_->number;
}

std::optional<bool> JsonValue::asBool() const {
    if (!isBool()) {
        return std::nullopt;
    }
    return node_->flag;
}

std::string JsonValue::dump() const {
    std::string out;
    if (!node_) {
        return "null";
    }
    dumpNode(out, *document_, *node_);
    return out;
}

}  // namespace mudlark::platform
