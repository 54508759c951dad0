#include "platform/Device.h"

#include <chrono>

namespace tessmoor {

namespace {
std::function<std::int32_t()>& Override() {
    static std::function<std::int32_t()> source;
    return source;
}
} // namespace

void Device::OverrideTickCount(std::function<std::int32_t()> source) { Override() = std::move(source); }

std::int32_t Device::TickCountMilliseconds() {
    if (Override())
        return Override()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

} // namespace tessmoor
