// The platform log: the in-run record, the default stderr sink and the installed sinks.
//
// Main thread only, so there is no locking. Sinks may add or remove sinks (themselves included)
// and may write lines while a line is being delivered: changes to the sink list made during a
// delivery take effect for the next line, except that a removed sink is never called again.
#include "platform/log/Log.h"

#include "platform/core/Text.h"

#include <cstdio>
#include <string>
#include <utility>

namespace mudlark::platform {

namespace {

// One log line is a message for a person; longer text (a huge value described) is cut.
constexpr size_t MaxLogLineBytes = 4096;

struct InstalledSink {
    int id;
    log::Sink sink;
    bool removed = false;
};

struct LogState {
    std::vector<LogLine> record;
    std::vector<InstalledSink> sinks;
    // Sinks added while a line is being delivered: `sinks` must not grow then, because a
    // sink that is running lives inside it.
    std::vector<InstalledSink> added;
    int nextId = 1;
    int delivering = 0;  // depth of nested write() calls currently walking `sinks`
    bool stderrEnabled = true;
};

// Never destroyed, so that a line written during static destruction still has a log.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

void writeToStderr(const LogLine& line) {
    std::string text;
    text.reserve(line.text.size() + 12);
    text += '[';
    text += logLevelName(line.level);
    text += "] ";
    text += line.text;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// Merges sinks added during delivery and drops removed ones; only when no delivery is running.
void settleSinks(LogState& s) {
    if (s.delivering > 0) {
        return;
    }
    std::erase_if(s.sinks, [](const InstalledSink& entry) { return entry.removed; });
    for (InstalledSink& entry : s.added) {
        if (!entry.removed) {
            s.sinks.push_back(std::move(entry));
        }
    }
    s.added.clear();
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "error";
}

namespace log {

void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}

void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    // A local copy: a sink may clear or append to the record while this line is delivered.
    const LogLine line{level, cappedText(std::string(text), MaxLogLineBytes)};
    s.record.push_back(line);
    if (s.stderrEnabled) {
        writeToStderr(line);
    }
    ++s.delivering;
    // By index with the size read each time: no sink is added to `sinks` during delivery, and
    // removal only marks the entry.
    for (size_t i = 0; i < s.sinks.size(); ++i) {
        if (!s.sinks[i].removed) {
            s.sinks[i].sink(line);
        }
    }
    --s.delivering;
    settleSinks(s);
}

int addSink(Sink sink) {
    LogState& s = state();
    if (!sink) {
        warning("log: addSink: the sink is empty; nothing installed");
        return 0;
    }
    const int id = s.nextId++;
    if (s.delivering > 0) {
        s.added.push_back({id, std::move(sink)});
    } else {
        s.sinks.push_back({id, std::move(sink)});
    }
    return id;
}

void removeSink(int id) {
    LogState& s = state();
    for (std::vector<InstalledSink>* list : {&s.sinks, &s.added}) {
        for (InstalledSink& entry : *list) {
            if (entry.id == id && !entry.removed) {
                entry.removed = true;
                settleSinks(s);
                return;
            }
        }
    }
    warning("log: removeSink(" + std::to_string(id) + "): no such sink installed");
}

void setStderrEnabled(bool enabled) {
    state().stderrEnabled = enabled;
}

bool stderrEnabled() {
    return state().stderrEnabled;
}

const std::vector<LogLine>& record() {
    return state().record;
}

bool recordContains(std::string_view text) {
    for (const LogLine& line : state().record) {
        if (line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void clearRecord() {
    state().record.clear();
}

}  // namespace log

LogCapture::LogCapture() : stderrWas_(log::stderrEnabled()) {
    log::setStderrEnabled(false);
    sinkId_ = log::addSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
    log::setStderrEnabled(stderrWas_);
}

bool LogCapture::contains(std::string_view text) const {
    for (const LogLine& line : lines_) {
        if (line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const LogLine& line : lines_) {
        if (line.level == level && line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace mudlark::platform
