#pragma once

#include <cstdlib>
#include <vector>

namespace relam {
namespace test {

// The seeds of the property tests' trials: 1 to RELAM_PROPERTY_TRIALS (1000 by default), or the
// one seed RELAM_PROPERTY_SEED names, to rerun a failure alone.
inline std::vector<unsigned> trialSeeds() {
    if (const char* one = std::getenv("RELAM_PROPERTY_SEED"))
        return {static_cast<unsigned>(std::strtoul(one, nullptr, 10))};
    unsigned trials = 1000;
    if (const char* n = std::getenv("RELAM_PROPERTY_TRIALS"))
        trials = static_cast<unsigned>(std::strtoul(n, nullptr, 10));
    std::vector<unsigned> seeds;
    for (unsigned s = 1; s <= trials; ++s) seeds.push_back(s);
    return seeds;
}

}  // namespace test
}  // namespace relam
