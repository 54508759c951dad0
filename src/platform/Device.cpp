/*
 * Reads the local date and a millisecond tick from the system clocks, and keeps a process-wide
 * screen record and tick override in function-local statics that are created on first use.
 */
#include "platform/Device.h"

#include <chrono>
#include <ctime>

namespace tessmoor {

namespace {
Device::Screen& ScreenState() {
    static Device::Screen screen;
    return screen;
}

std::function<std::int32_t()>& Override() {
    static std::function<std::int32_t()> source;
    return source;
}
} // namespace

Device::Date Device::LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become 2026 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Device::OverrideTickCount(std::function<std::int32_t()> source) {
    Override() = std::move(source);
}

std::int32_t Device::TickCountMilliseconds() {
    if (Override())
        return Override()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Going through uint32_t keeps the low 32 bits: 2147483648 ms comes out as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

Device::Screen Device::CurrentScreen() {
    return ScreenState();
}
void Device::SetScreen(Screen screen) {
    ScreenState() = screen;
}

} // namespace tessmoor
