#pragma once
// Opening a web address in the system's browser. The window backend hands it to the system's
// link handler; headless programs and tests only record it. Only http and https addresses
// are opened: an address from a downloaded list must not start a program or open a file.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class Links {
public:
    using Opener = std::function<bool(const std::string& url)>;

    // Logs the address and opens it; false when it is refused or the handler fails.
    static bool Open(std::string_view url);
    // An address that may be opened: http:// or https:// with a host, no spaces or controls.
    static bool IsOpenable(std::string_view url);

    // The handler; empty keeps the recording only.
    static void SetOpener(Opener opener);
    // Every address handed on since the last clear.
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
};

} // namespace tessmoor
