#include "core/saver/random.h"

namespace cindrel {

Random::Random(std::uint64_t seed) : state_(seed) {}

float Random::next() {
    // splitmix64: tiny, fast and well mixed for any seed, including 0.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits give every float in [0, 1) with spacing 2^-24, exactly.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

}  // namespace cindrel
