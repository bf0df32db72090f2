#pragma once

// Writes the operators of random program trees in the textbook notation, or in the bracketed
// language's call form, at random, so that the property tests read every notation and their
// mixtures: each operator by one of the notation's spellings, its parameter bare, as a
// subscript or in brackets, its operands in parentheses only where the precedence asks for
// them (or now and then where it does not). A parameter that the notation cannot write (an
// empty condition, a grouping without keys) keeps the call form.

#include <random>
#include <string>
#include <vector>

namespace relam::test {

// A written expression and how tightly it binds: 0 a relation, a call or a parenthesized
// expression; 1 a unary operator of the notation; 2, 3 and 4 its binary operators' levels.
struct Written {
    std::string text;
    int level = 0;
};

class TextbookWriter {
  public:
    // `percent` of the operators are written in the notation, the others in the call form.
    TextbookWriter(unsigned seed, int percent) : rng(seed), percent(percent) {}

    static Written relation(const std::string& name) { return {name, 0}; }

    Written unary(const std::string& keyword, const std::string& parameter,
                  const Written& operand) {
        const Spellings* spellings = spellingsOf(keyword, kUnary);
        if (spellings == nullptr || !chance(percent) || !writable(keyword, parameter))
            return call(keyword, parameter, {operand});
        const std::string& spelling = pick(spellings->words);
        if (keyword == "delta") return {spelling + " " + tight(operand, 1), 1};
        // Brackets go after the symbol: after a word they would be the call form, which keeps
        // its exact keywords.
        switch (below(3)) {
            case 0:
                return {spelling + " " + parameter + " " + tight(operand, 1), 1};
            case 1:
                return {spelling + "_{" + parameter + "} " + tight(operand, 1), 1};
            default:
                return {spellings->words.front() + "[" + parameter + "](" + operand.text + ")", 1};
        }
    }

    Written binary(const std::string& keyword, const std::string& parameter, const Written& left,
                   const Written& right) {
        const Spellings* spellings = spellingsOf(keyword, kBinary);
        // A θ-join without a condition is the product, which "⋈" does not spell.
        if (spellings == nullptr || !chance(percent) ||
            (keyword == "tetajoin" && parameter.empty()))
            return call(keyword, parameter, {left, right});
        const int level = spellings->level;
        std::string text = tight(left, level) + " " + pick(spellings->words);
        if (!parameter.empty()) {
            switch (below(3)) {
                case 0:
                    text += "_{" + parameter + "}";
                    break;
                case 1:
                    text += "[" + parameter + "]";
                    break;
                default:
                    text += " " + parameter;  // bare, as RelaX writes it
            }
        }
        return {text + " " + tight(right, level - 1), level};
    }

    // The call form, with its operands as they were written.
    static Written call(const std::string& keyword, const std::string& parameter,
                        const std::vector<Written>& operands) {
        std::string text = keyword + "[" + parameter + "](";
        for (std::size_t k = 0; k < operands.size(); ++k)
            text += (k > 0 ? ", " : "") + operands[k].text;
        return {text + ")", 0};
    }

    // An assignment's arrow, of those the notation reads.
    std::string arrow() { return pick(std::vector<std::string>{" = ", " := ", " ← ", " <- "}); }

  private:
    struct Spellings {
        const char* keyword;
        int level;
        std::vector<std::string> words;  // the first one is a symbol
    };

    inline static const std::vector<Spellings> kUnary = {
        {"project", 1, {"π", "pi", "PROJECT", "\\project"}},
        {"select", 1, {"σ", "sigma", "Select", "\\select"}},
        {"rename", 1, {"ρ", "β", "rho", "\\rename"}},
        {"group", 1, {"γ", "gamma", "\\aggr"}},
        {"sort", 1, {"τ", "tau", "SORT"}},
        {"delta", 1, {"δ", "∂", "delta", "DELTA"}},
        {"limit", 1, {"limit", "LIMIT"}},
    };
    inline static const std::vector<Spellings> kBinary = {
        {"product", 2, {"×", "⨯", "x", "*", "cross join", "\\cross"}},
        {"join", 2, {"⋈", "⨝", "natural join", "join", "\\join", "NATURAL JOIN"}},
        {"tetajoin", 2, {"⋈", "⨝", "join", "inner join", "\\join"}},
        {"halfjoin", 2, {"⋉", "left semi join", "semijoin"}},
        {"semijoin", 2, {"⋉", "left semi join", "semijoin"}},
        {"rightsemijoin", 2, {"⋊", "right semi join", "rightsemijoin"}},
        {"antijoin", 2, {"▷", "⊳", "anti join", "anti semi join", "antijoin"}},
        {"leftjoin", 2, {"⟕", "⧑", "left join", "left outer join"}},
        {"rightjoin", 2, {"⟖", "⧒", "right join", "Right Outer Join"}},
        {"fulljoin", 2, {"⟗", "⧓", "full join", "full outer join"}},
        {"divide", 2, {"÷", "/", "divide"}},
        {"cut", 3, {"∩", "intersect", "\\intersect"}},
        {"union", 4, {"∪", "union", "\\union"}},
        {"minus", 4, {"−", "-", "∖", "\\", "minus", "except", "\\diff"}},
    };

    static const Spellings* spellingsOf(const std::string& keyword,
                                        const std::vector<Spellings>& table) {
        for (const Spellings& s : table) {
            if (keyword == s.keyword) return &s;
        }
        return nullptr;
    }

    // Whether the notation writes the parameter: a condition that says something, a grouping
    // that starts with its keys and ends with an aggregate.
    static bool writable(const std::string& keyword, const std::string& parameter) {
        const std::size_t first = parameter.find_first_not_of(' ');
        const std::size_t last = parameter.find_last_not_of(' ');
        if (keyword == "delta") return parameter.empty();
        if (first == std::string::npos) return false;
        if (keyword == "group") return parameter[first] != ';' && parameter[last] != ';';
        return true;
    }

    // The operand of an operator of `level` (the right one of a binary operator at its level
    // less one): in parentheses when it binds more loosely, and now and then anyway.
    std::string tight(const Written& operand, int level) {
        if (operand.level > level || (operand.level > 0 && chance(15)))
            return "(" + operand.text + ")";
        return operand.text;
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int p) { return below(100) < p; }
    const std::string& pick(const std::vector<std::string>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    std::mt19937 rng;
    int percent;
};

}  // namespace relam::test
