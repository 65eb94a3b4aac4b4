// The platform log: one line per diagnostic, with a level.
//
// Lines go to every installed sink (stderr by default in a window, the JSON event stream in a
// headless run) and to an in-memory record of this run, which the automation runner's
// `expect log` and the tests read. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mudlark::platform {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

using Sink = std::function<void(const LogLine&)>;

// Installs a sink and returns its id; removeSink(id) takes it out again. A sink may add or remove
// sinks, itself included, while it handles a line: a sink removed then gets no further lines, one
// added then gets the lines after this one.
int addSink(Sink sink);
void removeSink(int id);

// Whether the default stderr sink is on (on at start).
void setStderrEnabled(bool enabled);
bool stderrEnabled();

// Every line written since the start of the run (or the last clearRecord()).
const std::vector<LogLine>& record();
bool recordContains(std::string_view text);
void clearRecord();

}  // namespace log

// Collects log lines for the duration of a scope and keeps them off stderr; tests use it to
// check and to silence expected errors.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;

private:
    std::vector<LogLine> lines_;
    int sinkId_;
    bool stderrWas_;
};

}  // namespace mudlark::platform
