#pragma once

// Random programs over random small tables, for the differential tests that compare relam with
// an SQL engine: the programs are built with what their operands' schemas allow, so that most
// of them evaluate, and together they use every operator and aggregate.

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "relam/model/table.h"
#include "tablemaker.h"

namespace relam::test {

// The tables: R and U share their schema, S meets R on b, T shares nothing, N holds numbers
// only (k groups them).
struct TableShape {
    std::string name;
    std::vector<std::string> attributes;
    bool numbers;
};
inline const std::vector<TableShape> kTables = {
    {"R", {"a", "b"}, false}, {"S", {"b", "c"}, false}, {"T", {"d"}, false},
    {"U", {"a", "b"}, false}, {"N", {"k", "n"}, true},
};

// Texts that quote, compare as bytes, look like numbers and mix both; numbers of one spelling
// each, so that no two spellings of a number meet in a min, a max or a sort.
inline const std::vector<std::string> kTexts = {
    "x", "y", "Ab", "a b", "it's", "", "1a", "10", "9", "-3", "2.5", "\xc3\xa9t\xc3\xa9", "x\"y",
    // Near misses of a number, and numbers written unusually.
    "+", "-", ".", "+.", "1.2.3", "1-2", " 4", "+.5", "5.", "--1"};
inline const std::vector<std::string> kNumbers = {"0",   "1",     "2", "10", "-3",
                                                  "2.5", "-0.25", "7", "1.5"};

inline std::string quotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// An expression with the attributes of its value, in order.
struct Expr {
    std::string text;
    std::vector<std::string> attributes;
    std::vector<std::string> sortKeys;  // at the top, for the order check
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    // The tables, each holding its repeated rows when `bags` (see makeBag), and the draws the
    // same either way.
    std::vector<Table> tables(bool bags = false) {
        std::vector<Table> made;
        for (const TableShape& shape : kTables) {
            std::vector<std::string> entries;
            for (const std::string& a : shape.attributes) entries.push_back(a + " t");
            Rows rows;
            int count = chance(15) ? 0 : 1 + below(6);
            for (int i = 0; i < count; ++i) {
                std::vector<std::string> row;
                for (std::size_t c = 0; c < shape.attributes.size(); ++c) {
                    if (shape.numbers && c == 0)
                        row.push_back(pick(std::vector<std::string>{"g", "h"}));
                    else
                        row.push_back(pick(shape.numbers ? kNumbers : kTexts));
                }
                rows.push_back(row);
                // Repeated rows, which every table drops but a bag.
                if (chance(20)) rows.push_back(row);
                // A bag gets a third copy now and then (the sets' draws stay as they were).
                if (bags && chance(25)) rows.push_back(row);
            }
            made.push_back(bags ? makeBag(shape.name, entries, rows)
                                : makeTable(shape.name, entries, rows));
        }
        return made;
    }

    Expr expr(int depth) {
        if (depth <= 0 || chance(25)) return leaf();
        int kind = below(18);
        switch (kind) {
            case 0:
            case 1:
                return select(expr(depth - 1));
            case 2:
                return project(expr(depth - 1));
            case 3:
                return setOperation(depth);
            case 4:
                return naturalJoin(depth, "join");
            case 5:
                return naturalJoin(depth, "halfjoin");
            case 6:
                return qualified(depth, "product");
            case 7:
                return qualified(depth, "tetajoin");
            case 8:
                return division(depth);
            case 9:
                return naturalJoin(depth, "antijoin");
            case 10:
                return naturalJoin(
                    depth, pick(std::vector<std::string>{"leftjoin", "rightjoin", "fulljoin"}));
            case 11:
                return group(depth);
            case 12:
                return renameAttributes(expr(depth - 1));
            case 13:
                return qualified(
                    depth, pick(std::vector<std::string>{"leftjoin", "rightjoin", "fulljoin",
                                                         "semijoin", "rightsemijoin", "antijoin"}));
            case 14:
                return naturalJoin(depth, "rightsemijoin");
            case 15:
                return limit(depth);
            case 16: {
                Expr e = expr(depth - 1);
                return {"delta[](" + e.text + ")", e.attributes, {}};
            }
            default:
                return project(expr(depth - 1), true);
        }
    }

    // A program: perhaps an assignment first (to a new name, or to R, which it then hides),
    // then an expression, perhaps sorted.
    Expr program(int depth) {
        std::string prefix;
        if (chance(15)) {
            Expr r{"R", {"a", "b"}, {}};
            prefix = "R = " + select(r).text + ";\n";
        } else if (chance(25)) {
            Expr first = expr(depth - 1);
            prefix = "X = " + first.text + "; -- a step\n";
            assigned.push_back({"X", first.attributes, false});
        }
        Expr e = expr(depth);
        if (chance(25)) {
            e = sort(e);
            // A projection that keeps the sort's attributes keeps its order.
            if (chance(30) && e.attributes.size() > 1) {
                std::vector<std::string> reversed(e.attributes.rbegin(), e.attributes.rend());
                std::string list;
                for (const std::string& a : reversed) list += (list.empty() ? "" : ", ") + a;
                e = {"project[" + list + "](" + e.text + ")", reversed, e.sortKeys};
            }
        }
        e.text = prefix + e.text;
        return e;
    }

  private:
    // About a third of the operators are written in the textbook notation: a unary operator's
    // symbol with its parameter bare, as a subscript or in brackets, a binary one infix between
    // parenthesized operands, its condition as a subscript.
    std::string unary(const std::string& keyword, const std::string& symbol,
                      const std::string& parameter, const std::string& operand) {
        if (!chance(35)) return keyword + "[" + parameter + "](" + operand + ")";
        switch (below(3)) {
            case 0:
                return symbol + " " + parameter + " (" + operand + ")";
            case 1:
                return symbol + "_{" + parameter + "} (" + operand + ")";
            default:
                return symbol + "[" + parameter + "](" + operand + ")";
        }
    }

    std::string binary(const std::string& keyword, const std::string& parameter,
                       const std::string& left, const std::string& right) {
        static const std::vector<std::pair<std::string, std::string>> kSymbols = {
            {"union", "∪"},     {"minus", "−"},         {"cut", "∩"},      {"divide", "÷"},
            {"join", "⋈"},      {"halfjoin", "⋉"},      {"antijoin", "▷"}, {"leftjoin", "⟕"},
            {"rightjoin", "⟖"}, {"fulljoin", "⟗"},      {"product", "×"},  {"tetajoin", "⋈"},
            {"semijoin", "⋉"},  {"rightsemijoin", "⋊"},
        };
        // Now and then the operator's words, and its condition in brackets or bare.
        static const std::vector<std::pair<std::string, std::string>> kWords = {
            {"union", "union"},          {"minus", "except"},
            {"cut", "intersect"},        {"divide", "divide"},
            {"join", "natural join"},    {"halfjoin", "left semi join"},
            {"antijoin", "anti join"},   {"leftjoin", "left outer join"},
            {"rightjoin", "right join"}, {"fulljoin", "FULL OUTER JOIN"},
            {"product", "cross join"},   {"tetajoin", "inner join"},
            {"semijoin", "semijoin"},    {"rightsemijoin", "right semi join"},
        };
        std::string symbol;
        for (const auto& [word, sign] : kSymbols) {
            if (word == keyword) symbol = sign;
        }
        if (symbol.empty() || !chance(35))
            return keyword + "[" + parameter + "](" + left + ", " + right + ")";
        if (chance(30)) {
            for (const auto& [word, words] : kWords) {
                if (word == keyword) symbol = words;
            }
        }
        if (!parameter.empty()) {
            const int form = below(4);
            symbol += form <= 1   ? "_{" + parameter + "}"
                      : form == 2 ? "[" + parameter + "]"
                                  : " " + parameter;
        }
        return "(" + left + ") " + symbol + " (" + right + ")";
    }

    Expr leaf() {
        const TableShape& shape =
            !assigned.empty() && chance(40) ? assigned.front() : pick(kTables);
        return {shape.name, shape.attributes, {}};
    }

    std::string operand(const Expr& e) {
        if (chance(60)) return pick(e.attributes);
        if (chance(50)) return pick(kNumbers);
        // A quoted text of the condition language has no escape for "'".
        std::string text = pick(kTexts);
        return text.find('\'') == std::string::npos ? quotedText(text) : "'x'";
    }

    std::string condition(const Expr& e, int depth) {
        if (depth > 0 && chance(30)) {
            std::string word = chance(50) ? " and " : " or ";
            return "(" + condition(e, depth - 1) + word + condition(e, depth - 1) + ")";
        }
        if (depth > 0 && chance(10)) return "not " + condition(e, depth - 1);
        static const std::vector<std::string> kRelations = {"=", "!=", "<>", "<", "<=", ">", ">="};
        if (chance(25)) return extendedCondition(e);
        return pick(e.attributes) + " " + pick(kRelations) + " " + operand(e);
    }

    // A computed value over the attributes of `e`: arithmetic, "||" and the functions. Only
    // what every engine computes alike: divisors whose quotients are exact in binary, no
    // upper() (PostgreSQL's changes every letter, SQLite's and relam's ASCII ones), no
    // substr() from 0 or before (PostgreSQL counts those otherwise).
    std::string value(const Expr& e, int depth = 2) {
        if (depth <= 0 || chance(30)) return chance(70) ? pick(e.attributes) : pick(kNumbers);
        switch (below(9)) {
            case 0:
                return "(" + value(e, depth - 1) + " + " + value(e, depth - 1) + ")";
            case 1:
                return value(e, depth - 1) + " * " + value(e, depth - 1);
            case 2:
                return value(e, depth - 1) + " - " + value(e, depth - 1);
            case 3:
                return value(e, depth - 1) + " / " +
                       pick(std::vector<std::string>{"2", "-4", "0", "0.5"});
            case 4:
                return value(e, depth - 1) + " % " +
                       pick(std::vector<std::string>{"3", "-2", "0", "1.5"});
            case 5:
                return value(e, depth - 1) + " || " + operand(e);
            case 6:
                return pick(std::vector<std::string>{"lower", "LOWER", "length", "abs", "round"}) +
                       "(" + value(e, depth - 1) + ")";
            case 7:
                return "substr(" + value(e, depth - 1) + ", " +
                       pick(std::vector<std::string>{"1", "2", "3"}) + ", " +
                       pick(std::vector<std::string>{"1", "2", "5"}) + ")";
            default:
                return "coalesce(" + value(e, depth - 1) + ", " + operand(e) + ")";
        }
    }

    // LIKE, ILIKE, IN, BETWEEN, or a comparison of computed values.
    std::string extendedCondition(const Expr& e) {
        static const std::vector<std::string> kPatterns = {
            "'%'", "'x%'", "'%b'", "'_'", "'A%'", "'%.%'", "'1_'", "'%\xc3\xa9%'", "'_t_'"};
        const std::string negated = chance(30) ? "not " : "";
        switch (below(5)) {
            case 0:
                return pick(e.attributes) + " " + negated + "like " + pick(kPatterns);
            case 1:
                return value(e, 1) + " " + negated + "ILIKE " + pick(kPatterns);
            case 2:
                return pick(e.attributes) + " " + negated + "in (" + operand(e) + ", " +
                       operand(e) + ")";
            case 3:
                return value(e, 1) + " " + negated + "between " + operand(e) + " and " + operand(e);
            default: {
                static const std::vector<std::string> kRelations = {"=", "!=", "<", ">="};
                return value(e) + " " + pick(kRelations) + " " + value(e, 1);
            }
        }
    }

    Expr select(Expr e) {
        return {unary("select", "σ", condition(e, 2), e.text), e.attributes, {}};
    }

    Expr project(Expr e, bool anyOrder = false) {
        std::vector<std::string> kept;
        for (const std::string& a : e.attributes) {
            if (chance(60)) kept.push_back(a);
        }
        if (kept.empty()) kept.push_back(pick(e.attributes));
        if (anyOrder) std::shuffle(kept.begin(), kept.end(), rng);
        std::string list;
        for (const std::string& a : kept) list += (list.empty() ? "" : ", ") + a;
        if (anyOrder && chance(25)) {
            // A computed column, named apart from every attribute.
            const std::string name = "w" + std::to_string(below(1000));
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                list += ", " + value(e) + " -> " + name;
                kept.push_back(name);
            }
        }
        return {unary("project", "π", list, e.text), kept, {}};
    }

    // Two operands of R's schema, or of one attribute of it projected alike.
    Expr setOperation(int depth) {
        static const std::vector<std::string> kWords = {"union", "minus", "cut"};
        std::string word = pick(kWords);
        Expr left = sameSchema(depth - 1);
        Expr right = sameSchema(depth - 1);
        if (chance(30)) {
            std::string a = pick(left.attributes);
            left = {"project[" + a + "](" + left.text + ")", {a}, {}};
            right = {"project[" + a + "](" + right.text + ")", {a}, {}};
        }
        return {binary(word, "", left.text, right.text), left.attributes, {}};
    }

    Expr sameSchema(int depth) {
        Expr e{chance(50) ? "R" : "U", {"a", "b"}, {}};
        if (depth > 0 && chance(50)) e = select(e);
        if (depth > 0 && chance(20)) e = setOperation(depth - 1);
        return e;
    }

    Expr naturalJoin(int depth, const std::string& word) {
        Expr left = expr(depth - 1);
        Expr right = expr(depth - 1);
        std::vector<std::string> attributes = left.attributes;
        bool common = false;
        for (const std::string& a : right.attributes) {
            if (std::find(left.attributes.begin(), left.attributes.end(), a) !=
                left.attributes.end()) {
                common = true;
            } else if (word != "halfjoin" && word != "antijoin") {
                attributes.push_back(a);
            }
        }
        // Without common attributes the operands' names qualify the attributes: name them.
        if (!common) {
            left = renamed(left, "P");
            right = renamed(right, "Q");
            attributes.clear();
            for (const std::string& a : left.attributes) attributes.push_back(a);
            if (word != "halfjoin" && word != "antijoin") {
                for (const std::string& a : right.attributes) attributes.push_back(a);
            }
            if (word != "antijoin") {
                // The product's names, which the natural and the outer joins take without a
                // common attribute; a semi-join keeps the left ones, qualified.
                attributes.clear();
                for (const std::string& a : left.attributes) attributes.push_back("P." + a);
                if (word != "halfjoin") {
                    for (const std::string& a : right.attributes) attributes.push_back("Q." + a);
                }
            }
        }
        if (word == "rightsemijoin") {
            // The semi-join with its operands swapped: the right operand's attributes, named
            // as the product of right and left names them when nothing is common.
            attributes.clear();
            for (const std::string& a : right.attributes)
                attributes.push_back(common ? a : "Q." + a);
        }
        return {binary(word, "", left.text, right.text), attributes, {}};
    }

    // The first rows of a sort on every attribute of N's rows: relam's sort and the SQL's
    // ORDER BY agree where each key's values are all numbers (n) or all texts (k), and with
    // every attribute a key no two rows tie, so both keep the same rows.
    Expr limit(int depth) {
        Expr source{"N", {"k", "n"}, {}};
        if (depth > 1 && chance(50)) source = select(source);
        std::string list;
        for (const std::string& a : source.attributes)
            list += (list.empty() ? "" : ", ") + a + (chance(50) ? " desc" : "");
        const std::string count = pick(std::vector<std::string>{"0", "1", "2", "3", "50"});
        return {
            "limit[" + count + "](sort[" + list + "](" + source.text + "))", source.attributes, {}};
    }

    Expr renamed(const Expr& e, const std::string& name) {
        return {unary("rename", "ρ", name, e.text), e.attributes, {}};
    }

    Expr qualified(int depth, const std::string& word) {
        Expr left = renamed(expr(depth - 1), "P");
        Expr right = renamed(expr(depth - 1), "Q");
        Expr product{"", {}, {}};
        for (const std::string& a : left.attributes) product.attributes.push_back("P." + a);
        for (const std::string& a : right.attributes) product.attributes.push_back("Q." + a);
        std::string parameter = word == "product" ? "" : condition(product, 2);
        product.text = binary(word, parameter, left.text, right.text);
        // The semi- and anti-joins keep one operand's attributes, named as the theta join
        // names them.
        const std::size_t leftWidth = left.attributes.size();
        if (word == "semijoin" || word == "antijoin") product.attributes.resize(leftWidth);
        if (word == "rightsemijoin")
            product.attributes.erase(
                product.attributes.begin(),
                product.attributes.begin() + static_cast<std::ptrdiff_t>(leftWidth));
        return product;
    }

    Expr division(int depth) {
        // R / project[b](S or R), and the like: the dividend has what the divisor has, and more.
        Expr dividend = chance(50) ? Expr{"R", {"a", "b"}, {}} : Expr{"S", {"b", "c"}, {}};
        if (depth > 1 && chance(40)) dividend = select(dividend);
        std::string shared = dividend.attributes[static_cast<std::size_t>(chance(50) ? 1 : 0)];
        std::string source = chance(50) ? "R" : chance(50) ? "S" : "U";
        if (std::string("RU").find(source) != std::string::npos && shared == "c") source = "S";
        if (source == "S" && shared == "a") source = "R";
        Expr divisor{"project[" + shared + "](" + source + ")", {shared}, {}};
        if (chance(40)) divisor = select(divisor);
        std::vector<std::string> quotient;
        for (const std::string& a : dividend.attributes) {
            if (a != shared) quotient.push_back(a);
        }
        return {binary("divide", "", dividend.text, divisor.text), quotient, {}};
    }

    Expr group(int depth) {
        // Over N, perhaps after an outer join that pads n with NULL.
        Expr source{"N", {"k", "n"}, {}};
        if (depth > 1 && chance(40)) {
            Expr other{"rename[d -> k](T)", {"k"}, {}};
            source = {pick(std::vector<std::string>{"leftjoin", "rightjoin", "fulljoin"}) + "[](" +
                          other.text + ", N)",
                      {"k", "n"},
                      {}};
        }
        if (chance(30)) source = select(source);
        std::vector<std::string> keys;
        if (chance(70)) keys.push_back("k");
        static const std::vector<std::string> kAggregates = {"count(*)",
                                                             "count(n)",
                                                             "sum(n)",
                                                             "avg(n)",
                                                             "min(n)",
                                                             "max(n)",
                                                             "count(distinct n)",
                                                             "sum(n * 2)",
                                                             "max(length(k || n))",
                                                             "count(DISTINCT n % 2)",
                                                             "sum(n - n)"};
        std::vector<std::string> attributes = keys;
        std::string list;
        int count = 1 + below(3);
        for (int i = 0; i < count; ++i) {
            std::string name = "v" + std::to_string(i);
            list += (i > 0 ? ", " : "") + pick(kAggregates) + " -> " + name;
            attributes.push_back(name);
        }
        std::string parameter = (keys.empty() ? "" : "k") + std::string("; ") + list;
        // The notation's grouping lists its keys first, so an empty list stays bracketed.
        if (keys.empty()) return {"group[" + parameter + "](" + source.text + ")", attributes, {}};
        return {unary("group", "γ", parameter, source.text), attributes, {}};
    }

    Expr renameAttributes(Expr e) {
        std::string from = pick(e.attributes);
        std::string to = from + "2";
        if (std::find(e.attributes.begin(), e.attributes.end(), to) != e.attributes.end()) return e;
        for (std::string& a : e.attributes) {
            if (a == from) a = to;
        }
        return {unary("rename", "ρ", from + " -> " + to, e.text), e.attributes, {}};
    }

    Expr sort(Expr e) {
        std::vector<std::string> keys;
        std::string list;
        for (const std::string& a : e.attributes) {
            if (!keys.empty() && !chance(40)) continue;
            keys.push_back(a);
            list += (list.empty() ? "" : ", ") + a + (chance(50) ? " desc" : "");
        }
        return {unary("sort", "τ", list, e.text), e.attributes, keys};
    }

    std::mt19937 rng;
    std::vector<TableShape> assigned;
};

}  // namespace relam::test
