/*
 * Keeps the one installed identity in a function-local static, so Current has an object to return
 * from the first call on; Install destroys the previous one, and references to it end there.
 */
#include "weekly/PlayerIdentity.h"

namespace tessmoor {

namespace {
std::unique_ptr<PlayerIdentity>& Installed() {
    static std::unique_ptr<PlayerIdentity> identity = std::make_unique<InMemoryPlayerIdentity>();
    return identity;
}
} // namespace

PlayerIdentity& PlayerIdentity::Current() {
    return *Installed();
}

void PlayerIdentity::Install(std::unique_ptr<PlayerIdentity> identity) {
    Installed() = identity ? std::move(identity) : std::make_unique<InMemoryPlayerIdentity>();
}

} // namespace tessmoor
