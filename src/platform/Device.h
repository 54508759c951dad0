#pragma once
// Queries about the machine the game runs on.
#include <cstdint>

namespace tessmoor {

class Device {
public:
    // The system's millisecond tick count, wrapping like a 32-bit signed counter.
    static std::int32_t TickCountMilliseconds();
};

} // namespace tessmoor
