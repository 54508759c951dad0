/*
 * Draws integers and floats from two separate Mersenne Twister generators, one behind Range and
 * one behind LookRange. Each is seeded from the system's random device on first use, unless
 * SeedForTesting then replaces that seed.
 */
#include "platform/EngineRandom.h"

#include <random>

namespace tessmoor {
namespace {
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

std::mt19937& LookGenerator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

int IntIn(std::mt19937& g, int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so it leaves the generator's sequence untouched.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The distribution includes both ends, hence the minus one: 1 and 7 give 1 to 6.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(g);
}

float FloatIn(std::mt19937& g, float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive)
        return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(g);
}
} // namespace

int EngineRandom::Range(int minInclusive, int maxExclusive) { return IntIn(Generator(), minInclusive, maxExclusive); }

float EngineRandom::Range(float minInclusive, float maxInclusive) {
    return FloatIn(Generator(), minInclusive, maxInclusive);
}

int EngineRandom::LookRange(int minInclusive, int maxExclusive) {
    return IntIn(LookGenerator(), minInclusive, maxExclusive);
}

float EngineRandom::LookRange(float minInclusive, float maxInclusive) {
    return FloatIn(LookGenerator(), minInclusive, maxInclusive);
}

void EngineRandom::SeedForTesting(std::uint32_t seed) {
    Generator().seed(seed);
    // Changing the seed gives the looks a different sequence from the rules, still fixed by the
    // one seed.
    LookGenerator().seed(seed ^ 0x9E3779B9u);
}

} // namespace tessmoor
