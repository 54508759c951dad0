/*
 * Checks, logs and records web addresses, then passes them to an installed opener. The opener and
 * the record live in one function-local static shared by the whole program.
 */
#include "platform/Links.h"

#include "platform/Log.h"

namespace tessmoor {
namespace {
struct State {
    Links::Opener opener;
    std::vector<std::string> opened;
};
State& Shared() {
    static State state;
    return state;
}
} // namespace

bool Links::IsOpenable(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/')
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool Links::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Error("Refused to open the link \"" + std::string(url) + "\": not an http or https address");
        return false;
    }
    Log::Write("Open link " + std::string(url));
    State& s = Shared();
    // Recorded before the opener runs, so an address whose opener fails is listed too.
    s.opened.emplace_back(url);
    if (!s.opener)
        return true;
    return s.opener(std::string(url));
}

void Links::SetOpener(Opener opener) {
    Shared().opener = std::move(opener);
}

const std::vector<std::string>& Links::Opened() {
    return Shared().opened;
}

void Links::ClearOpened() {
    Shared().opened.clear();
}

} // namespace tessmoor
