/*
 * Keeps log lines in memory in one shared state and prints some to standard error. Ordinary lines
 * need the log enabled, and echo on top of that to be printed; errors skip both switches.
 */
#include "platform/Log.h"

#include <cstdio>

namespace tessmoor {
namespace {
struct LogState {
    bool enabled = false;
    bool echo = false;
    std::vector<std::string> lines;
};
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }
void Log::SetEcho(bool echo) { State().echo = echo; }

void Log::Write(std::string_view line) {
    LogState& s = State();
    if (!s.enabled)
        return;
    s.lines.emplace_back(line);
    // The precision bounds the print, since a string_view need not end in a zero byte.
    if (s.echo)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::Error(std::string_view line) {
    LogState& s = State();
    s.lines.emplace_back(line);
    std::fprintf(stderr, "error: %.*s\n", static_cast<int>(line.size()), line.data());
}

// Refers to the live list: later lines appear in it, and Clear empties it.
const std::vector<std::string>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view fragment) {
    for (const std::string& line : State().lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

void Log::Clear() { State().lines.clear(); }

} // namespace tessmoor
