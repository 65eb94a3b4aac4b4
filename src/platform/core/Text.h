// Number and text helpers shared by the game.
#pragma once

#include <string>

namespace mudlark::platform {

// To the nearest integer, halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0.
long long roundHalfEven(double value);

// "hh:mm:ss", with ".fffffff" (seven digits) when there is a fraction, from seconds rounded to
// the millisecond: 200.5 -> "00:03:20.5000000". Negative spans carry a leading "-". Days, if
// any, lead as "d.".
std::string timeSpanText(double seconds);

// Shortest decimal text of a number that reads back the same ("0.5", "3", "1e-05").
std::string formatNumber(double value);

// `text` cut to at most `maxBytes` bytes for a message, never inside a UTF-8 sequence, ending
// "... (N more bytes)" when cut: a field of a million wrong items must not make a line of
// megabytes. `maxBytes` is at least 64.
std::string cappedText(std::string text, size_t maxBytes);

}  // namespace mudlark::platform
