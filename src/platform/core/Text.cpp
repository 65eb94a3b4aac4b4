/*
 * Turns numbers, durations and long messages into text through independent helpers that share no
 * state. Each settles its edge cases before building the string, so ties, signs and cut points are
 * fixed first.
 */
#include "platform/core/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mudlark::platform {

long long roundHalfEven(double value) {
    double fl = std::floor(value);
    double diff = value - fl;
    long long f = (long long)fl;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    // Exact tie: -0.5 floors to -1, which is odd, so the result is 0; 2.5 floors to 2 and stays.
    return (f % 2 == 0) ? f : f + 1;
}

std::string timeSpanText(double seconds) {
    // Work in whole milliseconds so the fraction prints exactly.
    long long ms = (long long)std::llround(seconds * 1000.0);
    // The sign comes off before the divisions, so no remainder is negative. A span that rounds to
    // zero milliseconds gets no "-".
    bool negative = ms < 0;
    if (negative)
        ms = -ms;
    long long totalSeconds = ms / 1000, fraction = ms % 1000;
    long long days = totalSeconds / 86400;
    long long h = (totalSeconds / 3600) % 24, m = (totalSeconds / 60) % 60, s = totalSeconds % 60;
    char buf[64];
    std::string out = negative ? "-" : "";
    if (days > 0)
        out += std::to_string(days) + ".";
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, s);
    out += buf;
    if (fraction != 0) {
        std::snprintf(buf, sizeof buf, ".%03lld0000", fraction);
        out += buf;
    }
    return out;
}

std::string formatNumber(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    // %g drops trailing zeros, so 0.1 already succeeds at 6 digits. Seventeen digits restore any
    // finite double; NaN never equals itself and falls through the loop.
    for (int precision = 6; precision <= 17; ++precision) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value)
            return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string cappedText(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    const size_t rest = text.size();
    // The 40 bytes held back cover the suffix: 17 fixed characters plus at most 20 digits.
    size_t cut = maxBytes > 64 ? maxBytes - 40 : 24;
    // Back to the start of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text + "... (" + std::to_string(rest - cut) + " more bytes)";
}

}  // namespace mudlark::platform
