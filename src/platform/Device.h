#pragma once
// Queries about the machine the game runs on.
#include <cstdint>
#include <functional>

namespace tessmoor {

class Device {
public:
    struct Date {
        int year = 1970, month = 1, day = 1;
    };
    // Today's date by the local clock.
    static Date LocalToday();
    // The system's millisecond tick count, wrapping like a 32-bit signed counter.
    static std::int32_t TickCountMilliseconds();
    // Replaces the tick count (the headless simulator makes its runs reproducible with
    // it); an empty function restores the system's.
    static void OverrideTickCount(std::function<std::int32_t()> source);

    // The screen the game is shown on, in real pixels, and its density. The window
    // backend keeps them current; headless they describe the reference canvas on a phone.
    struct Screen {
        int width = 1536;
        int height = 2272;
        float dpi = 400;
    };
    static Screen CurrentScreen();
    static void SetScreen(Screen screen);
};

} // namespace tessmoor
