#pragma once
// The engine's diagnostic log. Off unless asked for; when on, lines are kept in memory
// (tests read them) and may also be echoed to standard error.
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class Log {
public:
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void SetEcho(bool echo);

    static void Write(std::string_view line);
    // Errors are written even when the log is off, so that a broken data file is never silent.
    static void Error(std::string_view line);

    static const std::vector<std::string>& Lines();
    static bool Contains(std::string_view fragment);
    static void Clear();
};

} // namespace tessmoor
