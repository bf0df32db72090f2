/*
 * Matches LIKE patterns by cutting the pattern at each "%" and fitting the pieces into the value
 * in turn. The first piece must sit at the start, each later one at its leftmost place after the
 * previous match, and the last must end at the value's end. matchHere walks one piece, with "_"
 * consuming a whole character as characterLength measures it.
 */
#include "relam/operators/likepattern.h"

#include <optional>

#include "relam/operators/sourcetext.h"

namespace relam {

namespace {

// One byte plus the following bytes that continuesCharacter accepts, capped at 4 in all.
std::size_t characterLength(std::string_view text, std::size_t k) {
    std::size_t n = 1;
    while (k + n < text.size() && continuesCharacter(text[k + n]) && n < 4) ++n;
    return n;
}

char folded(char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where a match of `piece` (no "%" in it) starting at value[at] ends, or nothing.
std::optional<std::size_t> matchHere(std::string_view value, std::size_t at, std::string_view piece,
                                     bool ignoreCase) {
    for (std::size_t p = 0; p < piece.size();) {
        if (at >= value.size()) return std::nullopt;
        if (piece[p] == '_') {
            at += characterLength(value, at);
            p += characterLength(piece, p);
            continue;
        }
        if (folded(piece[p], ignoreCase) != folded(value[at], ignoreCase)) return std::nullopt;
        ++p;
        ++at;
    }
    return at;
}

}  // namespace

bool likeMatches(std::string_view value, std::string_view pattern, bool ignoreCase) {
    std::size_t at = 0;
    bool first = true;
    for (std::size_t start = 0;; first = false) {
        const std::size_t percent = pattern.find('%', start);
        const bool last = percent == std::string_view::npos;
        const std::string_view piece =
            pattern.substr(start, last ? std::string_view::npos : percent - start);
        if (first) {
            // Before the first "%": at the start.
            std::optional<std::size_t> end = matchHere(value, 0, piece, ignoreCase);
            if (!end) return false;
            at = *end;
            // A pattern without "%" must cover the whole value, so 'ab' does not match 'abc'.
            if (last) return at == value.size();
        } else {
            // After a "%": at the leftmost place from `at` on; the last piece at the end.
            bool found = false;
            // k also reaches value.size() itself, so an empty last piece (a pattern ending in "%")
            // matches there.
            for (std::size_t k = at; k <= value.size();
                 k += k < value.size() ? characterLength(value, k) : 1) {
                std::optional<std::size_t> end = matchHere(value, k, piece, ignoreCase);
                if (end && (!last || *end == value.size())) {
                    at = *end;
                    found = true;
                    break;
                }
            }
            if (!found) return false;
            if (last) return true;
        }
        // Consecutive "%"s give empty pieces, which match where they stand.
        start = percent + 1;
    }
}

}  // namespace relam
