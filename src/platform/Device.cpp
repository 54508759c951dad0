#include "platform/Device.h"

#include <chrono>

namespace tessmoor {

std::int32_t Device::TickCountMilliseconds() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

} // namespace tessmoor
