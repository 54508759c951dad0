/*
 * Fills a 55-entry table from the seed, then makes each draw by subtracting two entries and
 * storing the result back. Public draws all pass through RawDraw, which also counts them, so seed
 * and count together fix the table's state. The other methods only scale raw draws.
 */
#include "core/SeededRandom.h"

#include "platform/Device.h"

#include <limits>
#include <stdexcept>

namespace tessmoor {

namespace {

constexpr int32_t bigModulus = std::numeric_limits<int32_t>::max();
constexpr int32_t seedConstant = 161803398;

// The generator is defined on 32-bit two's complement integers, where a difference that leaves
// the range wraps around; this is the same without undefined behaviour.
constexpr int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

SeededRandom::SeededRandom() : SeededRandom(Device::TickCountMilliseconds()) {}

SeededRandom::SeededRandom(int32_t seed) : seed_(seed) {
    // |INT32_MIN| does not fit; it is treated as the largest seed.
    const int32_t subtraction =
        seed == std::numeric_limits<int32_t>::min() ? bigModulus : (seed < 0 ? -seed : seed);
    int32_t mj = seedConstant - subtraction;
    table[55] = mj;
    int32_t mk = 1;
    for (size_t i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on fill indices 1 to 54 once
        // each.
        const size_t ii = (21 * i) % 55;
        table[ii] = mk;
        mk = mj - mk;
        if (mk < 0) {
            mk += bigModulus;
        }
        mj = table[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t i = 1; i < 56; ++i) {
            // table[55] may be negative here, so the difference can leave 32 bits; it wraps.
            table[i] = WrappingSubtract(table[i], table[1 + (i + 30) % 55]);
            if (table[i] < 0) {
                table[i] += bigModulus;
            }
        }
    }
    inext = 0;
    inextp = 21;
}

int32_t SeededRandom::RawDraw() {
    rawDraws_ += 1;
    if (++inext >= 56) {
        inext = 1;
    }
    if (++inextp >= 56) {
        inextp = 1;
    }
    int32_t result = WrappingSubtract(table[static_cast<size_t>(inext)], table[static_cast<size_t>(inextp)]);
    // Keeps a raw draw below the modulus, so that Sample stays below 1.
    if (result == bigModulus) {
        --result;
    }
    if (result < 0) {
        result += bigModulus;
    }
    table[static_cast<size_t>(inext)] = result;
    return result;
}

double SeededRandom::Sample() {
    return RawDraw() * (1.0 / bigModulus);
}

double SeededRandom::SampleForLargeRange() {
    int64_t result = RawDraw();
    // The second draw decides only the sign; the sum below then runs from 0 to twice (bigModulus -
    // 1), still less than the divisor.
    if (RawDraw() % 2 == 0) {
        result = -result;
    }
    return (static_cast<double>(result) + (bigModulus - 1)) / (2.0 * bigModulus - 1);
}

int32_t SeededRandom::Next() {
    return RawDraw();
}

int32_t SeededRandom::Next(int32_t maxValue) {
    if (maxValue < 0) {
        throw std::invalid_argument("SeededRandom::Next: maxValue must not be negative");
    }
    // A maxValue of 0 gives 0 but still takes a raw draw.
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t SeededRandom::Next(int32_t minValue, int32_t maxValue) {
    if (minValue > maxValue) {
        throw std::invalid_argument("SeededRandom::Next: minValue must not exceed maxValue");
    }
    // Widened first, because the distance between two 32-bit bounds can exceed 32 bits.
    const int64_t range = int64_t{maxValue} - minValue;
    if (range <= bigModulus) {
        // Truncates before adding minValue: with bounds -3 and 3 a sample of 0.25 gives 1.5, then
        // 1, then -2. Adding first would round towards zero.
        return static_cast<int32_t>(static_cast<int64_t>(Sample() * static_cast<double>(range)) + minValue);
    }
    return static_cast<int32_t>(static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range)) +
                                minValue);
}

} // namespace tessmoor
