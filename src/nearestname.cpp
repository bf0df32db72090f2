/*
 * Suggests a known name for an unknown one. nearestName first looks for a candidate equal up to
 * ASCII letter case. It then measures each candidate with editDistance, a two-row edit table cut
 * short by the allowed edits, and keeps the first strictly nearest.
 */
#include "nearestname.h"

#include <algorithm>

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound) {
    // Lengths that differ by more than bound need more than bound insertions or deletions, so the
    // table is skipped: "ab" against "abcde" with bound 2 gives 3 at once.
    if (a.size() > b.size() + bound || b.size() > a.size() + bound) return bound + 1;
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    // previous holds row i-1 of the table, the cost of turning a's first i-1 bytes into b's first
    // j; row 0 is j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // After the swap previous holds the row just filled, so after the last pass
        // previous[b.size()] is the whole distance.
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], bound + 1);
}

std::string nearestName(std::string_view unknown, const std::vector<std::string>& candidates) {
    constexpr std::size_t kMostEdits = 2;
    // Longer words are no name's slip, and measuring them would cost their length squared.
    constexpr std::size_t kLongestCompared = 32;
    if (unknown.size() > kLongestCompared) return {};
    // Only letter case apart is the likeliest slip of all.
    auto lower = [](std::string_view text) {
        std::string folded(text);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return folded;
    };
    for (const std::string& candidate : candidates) {
        if (candidate.size() == unknown.size() && lower(candidate) == lower(unknown))
            return candidate;
    }
    const std::string* nearest = nullptr;
    std::size_t best = kMostEdits + 1;
    for (const std::string& candidate : candidates) {
        // A candidate longer than 34 is more than two edits from any unknown of at most 32 bytes.
        if (candidate.size() > kLongestCompared + kMostEdits) continue;
        const std::size_t distance = editDistance(unknown, candidate, kMostEdits);
        // Strict less keeps the first of equal candidates, and a distance below the candidate's
        // size rejects wholly replaced ones: "x" is not offered for "q", though one edit apart.
        if (distance < best && distance < candidate.size()) {
            best = distance;
            nearest = &candidate;
        }
    }
    return nearest == nullptr ? std::string() : *nearest;
}
