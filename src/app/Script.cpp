/*
 * Turns script text into a list of checked commands, or into one error that names the label and
 * the line. parseScript reads line by line: splitArgs cuts a line into arguments, shapes() gives
 * the command's form, and checkShape, the word choices, the rules for single commands and
 * numberProblem may each refuse it. The form has to be checked first, because the later steps
 * index arguments without testing that they exist. The tables are built on first use and then
 * shared by later calls.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"

namespace mudlark {

namespace {

// Appends the arguments of one line to out. It returns false with error set only for an unclosed
// quote; a blank or comment line succeeds with nothing added.
bool splitArgs(const std::string& line, std::vector<ScriptArg>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank so that files with CRLF line ends parse the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A # starts a comment only where an argument could begin: a#b stays one word, and a # in
        // quotes is text.
        if (c == '#')
            break;
        ScriptArg arg;
        if (c == '"') {
            arg.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash and n give a line break; before another character the backslash is
                // dropped, which is how a quote or a backslash gets into the text.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    arg.text += e == 'n' ? '\n' : e;
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    arg.text += d;
                }
            }
            if (!closed) {
                error = "a double quote is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                arg.text += line[i++];
        }
        out.push_back(std::move(arg));
    }
    return true;
}

// The whole text as a number (a NUL byte or anything else after it fails), or nullopt.
// Integers are read as integers so that one past int64 is caught rather than rounded.
std::optional<double> readNumber(const std::string& text, bool integer) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;  // from_chars takes no plus sign
    if (integer) {
        long long i = 0;
        const auto [end, ec] = std::from_chars(first, last, i);
        // Infinity stands for out of range whatever the sign. The text still passes as a number in
        // checkShape, so that numberProblem can refuse it with a reason instead of the usage line.
        if (ec == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity();
        // Reading has to reach the end: 3.5 stops at the point and is no integer.
        if (ec != std::errc() || end != last)
            return std::nullopt;
        return double(i);
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return d;
}

bool isNumber(const ScriptArg& a, bool integer) {
    return !a.quoted && !a.text.empty() && readNumber(a.text, integer).has_value();
}

// What a command's numbers may be: anything past these would make the runner overflow, spin
// for years or compare with NaN, so the script is refused before it runs.
struct NumberRange {
    double min;
    double max;
    // Completes the message, as in: '-1' is not seconds from 0 to 1000000.
    const char* what;
};

constexpr double MaxSeconds = 1e6;
constexpr double MaxFrames = 1e8;
constexpr double Int32Min = std::numeric_limits<int32_t>::min();
constexpr double Int32Max = std::numeric_limits<int32_t>::max();
constexpr double FloatMax = std::numeric_limits<float>::max();

const std::map<std::string, NumberRange>& numberRanges() {
    static const std::map<std::string, NumberRange> r = {
        {"wait", {0, MaxSeconds, "seconds"}},
        {"frames", {0, MaxFrames, "a frame count"}},
        {"until scene", {0, MaxSeconds, "seconds"}},
        {"call", {Int32Min, Int32Max, "a 32-bit integer"}},
        {"expect timescale", {-FloatMax, FloatMax, "a time scale"}},
        {"expect quality", {Int32Min, Int32Max, "a 32-bit integer"}},
        {"expect volume", {-FloatMax, FloatMax, "a volume"}},
    };
    return r;
}

// Whole limits below 1e15 print in full, such as 1000000; FloatMax is whole too but far larger, so
// it goes through the stream and prints as 3.40282e+38.
std::string formatLimit(double v) {
    if (std::trunc(v) == v && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    std::ostringstream out;
    out << v;
    return out.str();
}

// Why the numbers of `line` are out of range, or empty when they are fine.
std::string numberProblem(const ScriptLine& line) {
    const auto range = numberRanges().find(line.command);
    if (range != numberRanges().end()) {
        for (const ScriptArg& a : line.args) {
            // These are the commands whose form has an i; reading them as integers here too keeps
            // the two checks in step.
            const bool integer = line.command == "frames" || line.command == "call" ||
                                 line.command == "expect quality";
            const std::optional<double> v = a.quoted ? std::nullopt : readNumber(a.text, integer);
            if (!v)
                continue;  // the scene name of `until scene`
            const NumberRange& r = range->second;
            // The finite test is needed because NaN fails neither comparison, and from_chars does
            // read the words nan and inf.
            if (!std::isfinite(*v) || *v < r.min || *v > r.max)
                return "'" + a.text + "' is not " + r.what + " from " + formatLimit(r.min) +
                       " to " + formatLimit(r.max);
        }
        return {};
    }
    // A VALUE written as a number must be one a field or a preference can hold.
    const bool pref = line.command == "pref set" || line.command == "expect pref";
    if (!pref && line.command != "set" && line.command != "expect")
        return {};
    // The form wa of these four commands guarantees two arguments, so back() is the value.
    const ScriptArg& value = line.args.back();
    if (value.quoted || value.text.empty())
        return {};
    const std::string& t = value.text;
    // The integer reading is tried first so that 99999999999999999999 becomes infinity and is
    // refused; read as a double it would pass as about 1e20. A value of 2.5 fails the first
    // reading and gets the second.
    const std::optional<double> integer = readNumber(t, true);
    const std::optional<double> number = integer ? integer : readNumber(t, false);
    // An unquoted preference value has to be an integer, so both 2.5 and a bare word are refused.
    if (pref && (!integer || *integer < Int32Min || *integer > Int32Max))
        return "'" + t + "' is not a 32-bit integer (a text value goes in double quotes)";
    if (number && !std::isfinite(*number))
        return "'" + t + "' is not a finite number";
    return {};
}

// Argument shapes: n = number, i = integer, w = word, a = anything, ? = the rest is optional.
struct Shape {
    // One letter per argument, in order; a?n takes one argument or two.
    const char* args;
    const char* usage;
};

// Keyed by the full command name, including two-word ones. A new command that takes numbers may
// need an entry in numberRanges as well, since the form does not limit their size.
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> s = {
        {"wait", {"n", "wait SECONDS"}},
        {"frames", {"i", "frames N"}},
        {"until scene", {"a?n", "until scene NAME [SECONDS]"}},
        {"call", {"w?i", "call CLASS.OPERATION [INT]"}},
        {"click", {"a", "click PATH"}},
        {"press", {"a", "press PATH"}},
        {"release", {"a", "release PATH"}},
        {"key", {"w?w", "key NAME [down|up]"}},
        {"pad", {"w?n", "pad CONTROL [VALUE]"}},
        {"focus", {"w", "focus lost|back"}},
        {"screenshot", {"a", "screenshot FILE"}},
        {"expect focus", {"a", "expect focus PATH"}},
        {"enter", {"a?a", "enter TAG [NAME]"}},
        {"collide", {"a", "collide TAG"}},
        {"bot", {"w", "bot on|off"}},
        {"get", {"w", "get REF"}},
        {"set", {"wa", "set REF VALUE"}},
        {"pref set", {"wa", "pref set KEY VALUE"}},
        {"pref get", {"w", "pref get KEY"}},
        {"ad rewarded", {"w", "ad rewarded complete|skip|none"}},
        {"ad interstitial", {"w", "ad interstitial ready|none"}},
        {"net", {"w", "net online|offline"}},
        {"expect scene", {"a", "expect scene NAME"}},
        {"expect pref", {"wa", "expect pref KEY VALUE"}},
        {"expect timescale", {"n", "expect timescale VALUE"}},
        {"expect quality", {"i", "expect quality N"}},
        {"expect volume", {"n", "expect volume VALUE"}},
        {"expect log", {"a", "expect log \"TEXT\""}},
        {"expect", {"wa", "expect REF VALUE"}},
        {"quit", {"", "quit"}},
    };
    return s;
}

bool checkShape(const Shape& shape, const std::vector<ScriptArg>& args) {
    std::string spec = shape.args;
    // The position of the ? equals the number of required arguments: w?i gives 1, with wi as the
    // full list. Without a ? all are required, and the empty form of quit takes none.
    size_t required = spec.find('?');
    std::string all;
    for (char c : spec)
        if (c != '?')
            all += c;
    size_t min = required == std::string::npos ? all.size() : required;
    if (args.size() < min || args.size() > all.size())
        return false;
    for (size_t i = 0; i < args.size(); ++i) {
        char k = all[i];
        if (k == 'n' && !isNumber(args[i], false))
            return false;
        if (k == 'i' && !isNumber(args[i], true))
            return false;
        if (k == 'w' && args[i].quoted)
            return false;
    }
    return true;
}

// Lists the words allowed as first argument. A command added here needs a form that requires one,
// as parseScript reads args[0].
const std::map<std::string, std::vector<std::string>>& wordChoices() {
    static const std::map<std::string, std::vector<std::string>> c = {
        {"bot", {"on", "off"}},
        {"ad rewarded", {"complete", "skip", "none"}},
        {"ad interstitial", {"ready", "none"}},
        {"net", {"online", "offline"}},
        {"focus", {"lost", "back"}},
    };
    return c;
}

}  // namespace

ScriptParse parseScript(const std::string& text, const std::string& label) {
    ScriptParse result;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the number matches the file.
        ++number;
        std::vector<ScriptArg> words;
        std::string err;
        // Clears the lines already read, so that a failed parse returns an error and no commands.
        auto fail = [&](const std::string& why) {
            result.error = label + ":" + std::to_string(number) + ": " + why;
            result.lines.clear();
            return result;
        };
        if (!splitArgs(raw, words, err))
            return fail(err);
        if (words.empty())
            continue;
        if (words[0].quoted)
            return fail("a line must start with a command");
        ScriptLine line;
        line.number = number;
        line.source = raw;
        // Two-word commands first.
        std::string two =
            words.size() >= 2 && !words[1].quoted ? words[0].text + " " + words[1].text : "";
        size_t used = 1;
        // The line "expect scene Menu" becomes the command expect scene with one argument; "expect
        // Foo.x 3" matches no pair and falls back to expect with two.
        if (!two.empty() && shapes().count(two)) {
            line.command = two;
            used = 2;
        }
        if (line.command.empty()) {
            // These first words are no commands alone, so without the hints they would be reported
            // as unknown.
            if (words[0].text == "until")
                return fail("expected 'until scene NAME [SECONDS]'");
            if (words[0].text == "pref")
                return fail("expected 'pref set KEY VALUE' or 'pref get KEY'");
            if (words[0].text == "ad")
                return fail("expected 'ad rewarded ...' or 'ad interstitial ...'");
            if (!shapes().count(words[0].text))
                return fail("unknown command '" + words[0].text + "'");
            line.command = words[0].text;
        }
        line.args.assign(words.begin() + long(used), words.end());
        const Shape& shape = shapes().at(line.command);
        if (!checkShape(shape, line.args))
            return fail("expected '" + std::string(shape.usage) + "'");
        if (auto it = wordChoices().find(line.command); it != wordChoices().end()) {
            bool ok = false;
            for (auto& w : it->second)
                ok |= line.args[0].text == w;
            if (!ok)
                return fail("expected '" + std::string(shape.usage) + "'");
        }
        if (line.command == "key" && !platform::keyFromName(line.args[0].text))
            return fail("unknown key '" + line.args[0].text + "'");
        // The choice is in the second argument here, which wordChoices does not cover.
        if (line.command == "key" && line.args.size() > 1 && line.args[1].text != "down" &&
            line.args[1].text != "up")
            return fail("expected '" + std::string(shape.usage) + "'");
        if (line.command == "pad") {
            // A control without a value is a button's tap; sticks and triggers need one.
            const std::string& control = line.args[0].text;
            const bool axis =
                control == "lx" || control == "ly" || control == "lt" || control == "rt";
            // A scratch state whose set decides whether the control and value are accepted; it is
            // then discarded.
            platform::GamepadState probe;
            const float v =
                line.args.size() > 1 ? std::strtof(line.args[1].text.c_str(), nullptr) : 1.f;
            if ((axis && line.args.size() < 2) || !probe.set(control, v))
                return fail(
                    "expected 'pad CONTROL [VALUE]': a, b, y, start, rb, up, down, left, "
                    "right (1 or 0), lx, ly (-1..1), lt, rt (0..1)");
        }
        if (line.command == "call" && line.args[0].text.find('.') == std::string::npos)
            return fail("expected 'call CLASS.OPERATION [INT]'");
        if (const std::string problem = numberProblem(line); !problem.empty())
            return fail(problem);
        result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace mudlark
