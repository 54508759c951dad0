#pragma once
// The app's own end: a request to quit, which the window's loop (or a headless runner)
// reads after the frame.
namespace tessmoor {

class Application {
public:
    static void Quit();
    static bool QuitRequested();
    // Forgets an earlier request (a new run in the same process: tests).
    static void Reset();
};

} // namespace tessmoor
