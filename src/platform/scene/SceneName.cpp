/*
 * Finds the top-level scene name in one forward pass, with a single cursor that every helper
 * moves. scanSceneName walks the outer object member by member: it reads a key, then either
 * returns the name or steps over the value and expects a comma. A failed helper may leave the
 * cursor moved, so the scan gives up at the first failure and never backtracks.
 */
#include "platform/scene/SceneName.h"

#include "platform/json/Json.h"

namespace mudlark::platform {

namespace {

// Holds a view of the caller's text, so the views that string() hands out last only as long as
// that text.
struct Scanner {
    std::string_view text;
    size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    void skipSpace() {
        while (!done() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    bool take(char c) {
        skipSpace();
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    // A string after its opening quote; `plain` is cleared when it holds escapes.
    bool string(std::string_view& out, bool& plain) {
        const size_t start = at;
        plain = true;
        for (; !done(); ++at) {
            const char c = text[at];
            if (c == '"') {
                out = text.substr(start, at - start);
                ++at;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                plain = false;
                // Steps onto the escaped character, and the loop's own increment passes it: the
                // quote in a\"b does not end the string.
                ++at;
            }
        }
        return false;
    }
    // One value of any kind, nested at most MaxJsonDepth deep; nothing is built.
    bool skipValue() {
        // Counts open brackets; a string or scalar met at depth 0 ends the loop after one turn.
        // For [1,{"a":2}] the depth goes 1, 2, 1, 0.
        int depth = 0;
        do {
            skipSpace();
            const char c = peek();
            if (c == '{' || c == '[') {
                if (++depth > MaxJsonDepth)
                    return false;
                ++at;
            } else if (c == '}' || c == ']') {
                --depth;
                ++at;
            } else if (c == '"') {
                ++at;
                std::string_view s;
                bool plain;
                if (!string(s, plain))
                    return false;
            } else if (c == ',' || c == ':') {
                ++at;
            } else if (c == '\0') {
                return false;
            } else {
                while (!done() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
                       text[at] != ' ' && text[at] != '\n' && text[at] != '\r' && text[at] != '\t')
                    ++at;
            }
        } while (depth > 0);
        return depth == 0;
    }
};

}  // namespace

std::optional<std::string> scanSceneName(std::string_view text) {
    Scanner s{text};
    // A UTF-8 byte order mark is not JSON space, so take() would fail on it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        s.at = 3;
    if (!s.take('{'))
        return std::nullopt;
    for (bool first = true;; first = false) {
        if (!first && !s.take(','))
            return std::nullopt;
        if (!s.take('"'))
            return std::nullopt;
        std::string_view key;
        bool plain;
        if (!s.string(key, plain) || !s.take(':'))
            return std::nullopt;
        // Other members are skipped whole, so an object's "name" inside "objects" is not mistaken
        // for the scene's.
        if (plain && key == "name") {
            std::string_view name;
            if (!s.take('"') || !s.string(name, plain) || !plain)
                return std::nullopt;
            // Beyond ASCII the full reader's strict UTF-8 check decides.
            for (char c : name)
                if (static_cast<unsigned char>(c) >= 0x80)
                    return std::nullopt;
            return std::string(name);
        }
        if (!s.skipValue())
            return std::nullopt;
    }
}

}  // namespace mudlark::platform
