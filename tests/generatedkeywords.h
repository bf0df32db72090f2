#pragma once

#include <vector>

// The operators the random program generator of evaluation_property_test.cpp writes, each with
// the other spellings a program may give it. keywords_test.cpp checks that every keyword of the
// command table is among them, so that a new operator or alias is generated as soon as it is
// added.
namespace test {

struct GeneratedKeyword {
    const char* keyword;
    // Its aliases; "⋈" only ever spells a theta join that has a condition (without one it is
    // the natural join).
    std::vector<const char*> aliases;
};

inline const std::vector<GeneratedKeyword> kGeneratedUnary = {
    {"project", {"π"}}, {"select", {"σ"}}, {"rename", {"ρ"}}, {"group", {"γ"}},
    {"sort", {"τ"}},    {"delta", {"δ"}},  {"limit", {}},
};

inline const std::vector<GeneratedKeyword> kGeneratedBinary = {
    {"product", {"×"}},
    {"union", {"∪"}},
    {"minus", {"difference", "−"}},
    {"cut", {"intersect", "∩"}},
    {"join", {}},
    {"divide", {"÷"}},
    {"tetajoin", {"thetajoin", "⋈"}},
    {"halfjoin", {}},
    {"semijoin", {"⋉"}},
    {"rightsemijoin", {"⋊"}},
    {"antijoin", {"▷"}},
    {"leftjoin", {"⟕"}},
    {"rightjoin", {"⟖"}},
    {"fulljoin", {"⟗"}},
};

}  // namespace test
