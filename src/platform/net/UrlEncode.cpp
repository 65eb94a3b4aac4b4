/*
 * Escapes text in one pass, byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "platform/net/UrlEncode.h"

namespace mudlark::platform {

std::string percentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, since a negative char would make b >> 4 a negative index into Hex.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += c;
        } else {
            // An input '%' (0x25) becomes %25, so encoding twice changes the result.
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 0x0F];
        }
    }
    return out;
}

}  // namespace mudlark::platform
