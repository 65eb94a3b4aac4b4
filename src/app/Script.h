// The automation script: one command a line, checked completely before any frame runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mudlark {

struct ScriptArg {
    std::string text;
    bool quoted = false;  // written in double quotes: always a text
};

struct ScriptLine {
    int number = 0;       // 1-based line in the file
    std::string source;   // the line as written, for messages
    std::string command;  // "wait", "pref set", "expect pref", "ad rewarded", ...
    std::vector<ScriptArg> args;
};

struct ScriptParse {
    std::vector<ScriptLine> lines;
    std::string error;  // "script:7: unknown command 'wiat'"
};

ScriptParse parseScript(const std::string& text, const std::string& label = "script");

}  // namespace mudlark
