// The typewriter: shows a text one character more each step on a label.
//
// Each Typer call ends the run before it and starts a new one, so the label always ends with
// the text of the latest call. Runs count scaled game time and stop with the label's object.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"

namespace mudlark {

class Typing1 : public platform::Component {
public:
    std::string message = "Hello World";
    // Where the text goes; the label on the same object when the scene names none.
    platform::Ref<platform::Text> textComp;
    float startdelay = 2.f;      // seconds before the first character
    float typingDelay = 0.001f;  // seconds after each step (at least one frame)

    // Sets message and startdelay, ends a run still typing, then starts a typing run.
    void Typer(std::string msg, float startTime);

    void onCreate() override;
    void visit(platform::Visitor& v) override;

    // The first `count` characters of `text` (UTF-8 sequences are kept whole).
    static std::string prefix(const std::string& text, size_t count);
    static size_t characterCount(const std::string& text);

private:
    platform::Routine typingRun(std::string text, float startDelay);

    platform::RoutineHandle run_;
};

}  // namespace mudlark
