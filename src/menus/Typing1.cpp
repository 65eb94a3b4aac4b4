/*
 * Types a message onto a label in growing prefixes, one per step of a routine. Typer replaces any
 * run in progress, and typingRun waits out the delay before writing. Characters are counted by
 * UTF-8 lead bytes, so no step shows half a sequence.
 */
#include "menus/Typing1.h"

#include "platform/core/GameObject.h"

namespace mudlark {

namespace wait = platform::wait;

namespace {

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t Typing1::characterCount(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if (!continuationByte(c))
            ++n;
    return n;
}

// Stops at the lead byte of character count + 1, which keeps the trailing bytes of the last one
// wanted: for bytes 61 C3 A9, count 1 ends at 1 and count 2 at 3. A larger count gives the whole
// text.
std::string Typing1::prefix(const std::string& text, size_t count) {
    size_t end = 0, seen = 0;
    while (end < text.size()) {
        if (!continuationByte(text[end])) {
            if (seen == count)
                break;
            ++seen;
        }
        ++end;
    }
    return text.substr(0, end);
}

void Typing1::onCreate() {
    if (!textComp)
        textComp = gameObject().getComponent<platform::Text>();
}

void Typing1::Typer(std::string msg, float startTime) {
    message = std::move(msg);
    startdelay = startTime;
    run_.stop();
    run_ = startRoutine(typingRun(message, startdelay));
}

platform::Routine Typing1::typingRun(std::string text, float startDelay) {
    co_yield wait::seconds(startDelay);
    const size_t length = characterCount(text);
    // Step 0 writes an empty prefix and clears the old text, so "abc" takes four steps.
    for (size_t i = 0; i <= length; ++i) {
        if (!textComp)
            textComp = gameObject().getComponent<platform::Text>();
        if (platform::Text* label = textComp.get())
            label->text = prefix(text, i);
        co_yield wait::seconds(typingDelay);
    }
}

void Typing1::visit(platform::Visitor& v) {
    v.field("message", message);
    v.field("textComp", textComp);
    v.field("startdelay", startdelay);
    v.field("typingDelay", typingDelay);
    // By name it takes the text and starts after the current startdelay.
    v.operation("Typer", [this](std::string msg) { Typer(std::move(msg), startdelay); });
}

}  // namespace mudlark
