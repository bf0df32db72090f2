#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The edit distance of a and b (insertions, deletions and substitutions of bytes), or `bound`
// + 1 when it is larger than `bound`; time a.size() * b.size() at most.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound);

// The candidate a slip of the keyboard most likely made into `unknown`: the nearest within two
// edits that is not wholly replaced (fewer edits than its length), the first of equals, and
// before all a candidate that differs only in letter case; empty when there is none, or when
// `unknown` is too long to be a slip.
std::string nearestName(std::string_view unknown, const std::vector<std::string>& candidates);
