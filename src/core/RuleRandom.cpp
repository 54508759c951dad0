/*
 * Sends rule draws to one of two places, depending on whether a ticket's source is held in a
 * function-local static. While one is held, ranges and list shuffles advance the same generator,
 * so their order relative to each other matters. Clearing it returns both to the unseeded sources.
 */
#include "core/RuleRandom.h"

#include "core/Shuffle.h"
#include "platform/EngineRandom.h"

namespace tessmoor {
namespace {
std::optional<SeededRandom>& Ticket() {
    static std::optional<SeededRandom> source;
    return source;
}
} // namespace

int RuleRandom::Range(int minInclusive, int maxExclusive) {
    SeededRandom* ticket = TicketSource();
    if (!ticket)
        return EngineRandom::Range(minInclusive, maxExclusive);
    // Next would throw on reversed bounds and spend a raw draw on equal ones, so an empty range
    // leaves the position unchanged.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    return ticket->Next(minInclusive, maxExclusive);
}

void RuleRandom::UseTicketSeed(int32_t seed, int32_t draws) {
    SeededRandom source(seed);
    for (int32_t i = 0; i < draws; ++i)
        source.Next();
    Ticket() = source;
}

void RuleRandom::UseUnseeded() {
    Ticket().reset();
}

std::optional<RuleRandomPosition> RuleRandom::Position() {
    if (const SeededRandom* ticket = TicketSource())
        return RuleRandomPosition{ticket->Seed(), ticket->RawDrawCount()};
    return std::nullopt;
}

SeededRandom* RuleRandom::TicketSource() {
    return Ticket() ? &*Ticket() : nullptr;
}

SeededRandom& RuleRandom::ShuffleSource() {
    SeededRandom* ticket = TicketSource();
    return ticket ? *ticket : AppShuffleRandom();
}

} // namespace tessmoor
