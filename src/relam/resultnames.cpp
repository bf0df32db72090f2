/*
 * Builds names as recipes that refer to earlier recipes by number, and spells one out by walking
 * its recipe tree with an explicit stack of frames instead of recursion.
 */
#include "relam/resultnames.h"

#include <utility>

namespace relam {

int ResultNames::text(std::string name) {
    recipes.push_back({std::move(name), -1, -1, std::string()});
    return static_cast<int>(recipes.size()) - 1;
}

int ResultNames::call(std::string head, int first, int second) {
    recipes.push_back({std::move(head), first, second, std::string()});
    return static_cast<int>(recipes.size()) - 1;
}

int ResultNames::call(std::string head, int first, std::string tail) {
    recipes.push_back({std::move(head), first, -1, std::move(tail)});
    return static_cast<int>(recipes.size()) - 1;
}

std::string ResultNames::spell(int name) const {
    // Each frame is a recipe and how far it has been written: 0 nothing, 1 up to its first
    // part, 2 up to its second.
    struct Frame {
        int recipe;
        int written;
    };
    std::string out;
    // With text("A") = 0, text("B") = 1 and call("join", 0, 1) = 2, spell(2) writes "join(", then
    // "A", then ", ", then "B", then ")".
    std::vector<Frame> frames{{name, 0}};
    while (!frames.empty()) {
        Frame frame = frames.back();
        const Recipe& r = recipes[static_cast<std::size_t>(frame.recipe)];
        if (r.first < 0) {
            out += r.head;
            frames.pop_back();
        } else if (frame.written == 0) {
            out += r.head;
            out += '(';
            // The parent's progress goes into the stack before the child is pushed, because after
            // the push back() is the child and `frame` is only a copy.
            frames.back().written = 1;
            frames.push_back({r.first, 0});
        } else if (frame.written == 1) {
            out += ", ";
            frames.back().written = 2;
            if (r.second >= 0) {
                frames.push_back({r.second, 0});
            } else {
                // A tail has no frame of its own; on the next pass this frame shows 2 and is
                // closed.
                out += r.tail;
            }
        } else {
            out += ')';
            frames.pop_back();
        }
    }
    return out;
}

}  // namespace relam
