#pragma once
// Queries about the machine the game runs on.
#include <cstdint>
#include <functional>

namespace tessmoor {

class Device {
public:
    // The system's millisecond tick count, wrapping like a 32-bit signed counter.
    static std::int32_t TickCountMilliseconds();
    // Replaces the tick count (the headless simulator makes its runs reproducible with
    // it); an empty function restores the system's.
    static void OverrideTickCount(std::function<std::int32_t()> source);
};

} // namespace tessmoor
