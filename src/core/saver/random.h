#pragma once
// The saver's one random generator: uniform single-precision numbers in [0, 1).
// Its sequence depends only on the seed, so a seeded run is the same run on
// every backend and compiler.
#include <cstdint>

namespace cindrel {

class Random {
public:
    explicit Random(std::uint64_t seed);
    // Rnd: the next number in [0, 1), a multiple of 2^-24.
    float next();

private:
    std::uint64_t state_;
};

}  // namespace cindrel
