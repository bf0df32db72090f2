#pragma once

#include <string>
#include <vector>

namespace relam {

// The names of the tables an evaluation passes around, kept as recipes and spelled out only
// when read. A result's name nests its operands' names ("join(A, join(B, C))"), so in a chain
// of n operands the names add up to some n^2/2 characters: built eagerly, they alone would cost
// seconds for 100,000 operands. A recipe costs a few bytes, and spelling one costs its length.
//
// Recipes are numbered from 0 in the order they are made; they stay valid with the object.
class ResultNames {
  public:
    // A name given as text.
    int text(std::string name);
    // head + "(" + the name `first` + ", " + the name `second` + ")".
    int call(std::string head, int first, int second);
    // head + "(" + the name `first` + ", " + tail + ")".
    int call(std::string head, int first, std::string tail);

    // The name spelled out. Iterative, so recipes may nest to any depth.
    std::string spell(int name) const;

  private:
    // A text when `first` is negative, else a call whose second part is `second`, or `tail`
    // when `second` is negative.
    struct Recipe {
        std::string head;
        int first;
        int second;
        std::string tail;
    };
    std::vector<Recipe> recipes;
};

}  // namespace relam
