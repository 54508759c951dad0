/*
 * Keeps the one games service of the process in a function-local static: Current gives null until
 * Install has run, and a later Install replaces the service.
 */
#include "cloud/GamesService.h"

namespace tessmoor {
namespace {
std::unique_ptr<GamesService>& Installed() {
    static std::unique_ptr<GamesService> service;
    return service;
}
} // namespace

std::string ServiceError::FullMessage() const { return message + " (" + code + ", " + std::to_string(status) + ")"; }

GamesService* GamesService::Current() { return Installed().get(); }

void GamesService::Install(std::unique_ptr<GamesService> service) { Installed() = std::move(service); }

} // namespace tessmoor
