#include "relam/sql/sqlcondition.h"

#include <vector>

#include "relam/model/decimal.h"
#include "relam/sql/sqltext.h"
#include "relam/sql/sqlvalue.h"

namespace relam::sql {

namespace {

// `value` LIKE `pattern` as relam matches it: relam's patterns have no escape character, so
// every "\\" of the pattern is made literal for the engines (PostgreSQL's default escape).
// ILIKE folds case on both sides. (SQLite's LIKE folds ASCII case unless
// "PRAGMA case_sensitive_like = ON", which PostgreSQL's and DuckDB's never do.)
std::string likeSql(const std::string& value, const std::string& pattern, bool ignoreCase) {
    std::string escaped = "replace(" + pattern + ", '\\', '\\\\')";
    if (ignoreCase) return "lower(" + value + ") LIKE lower(" + escaped + ") ESCAPE '\\'";
    return value + " LIKE " + escaped + " ESCAPE '\\'";
}

// One comparison of a condition as an SQL condition that is never unknown: a comparison with
// a NULL side is false, so that "not" turns it true, as relam's does.
std::string comparisonSql(const Condition::ReadComparison& c,
                          const std::function<std::string(int)>& columnAt) {
    if (c.relation == "is null" || c.relation == "is not null") {
        const bool wantsNull = c.relation == "is null";
        const std::string tested = c.leftValue != nullptr ? valueSql(*c.leftValue, columnAt)
                                   : c.leftPosition >= 0  ? columnAt(c.leftPosition)
                                                          : std::string();
        // A constant is never NULL.
        if (tested.empty()) {
            return wantsNull ? "(1 = 0)" : "(1 = 1)";
        }
        return "(" + tested + (wantsNull ? " IS NULL)" : " IS NOT NULL)");
    }
    struct Side {
        std::string value;
        bool isColumn;
        bool knownNumber;  // for a constant
        std::string constant;
    };
    // A computed value is written as a column is: a text that may be NULL.
    auto sideOf = [&](int position, const std::string& text, const BoundValue* value) {
        if (value != nullptr) return Side{valueSql(*value, columnAt), true, false, std::string()};
        if (position >= 0) return Side{columnAt(position), true, false, std::string()};
        return Side{quoteText(text), false, readDecimal(text).has_value(), text};
    };
    Side a = sideOf(c.leftPosition, c.leftText, c.leftValue);
    Side b = sideOf(c.rightPosition, c.rightText, c.rightValue);
    std::vector<std::string> parts;
    for (const Side* s : {&a, &b}) {
        if (s->isColumn) parts.push_back(s->value + " IS NOT NULL");
    }
    if (c.relation == "like" || c.relation == "ilike") {
        parts.push_back(likeSql(a.value, b.value, c.relation == "ilike"));
        return "(" + joinTexts(parts, " AND ") + ")";
    }
    const std::string relation = c.relation == "!=" ? "<>" : c.relation;
    std::string asTexts = a.value + " " + relation + " " + b.value;
    if (c.relation == "=" || c.relation == "!=" || (!a.isColumn && !a.knownNumber) ||
        (!b.isColumn && !b.knownNumber)) {
        parts.push_back(asTexts);
    } else {
        // Both may be numbers: as numbers when both read as numbers, as texts otherwise.
        std::vector<std::string> checks;
        for (const Side* s : {&a, &b}) {
            if (s->isColumn) checks.push_back(isNumber(s->value));
        }
        auto number = [](const Side& s) {
            return s.isColumn ? asNumber(s.value) : numberConstant(s.constant);
        };
        std::string asNumbers = number(a) + " " + relation + " " + number(b);
        parts.push_back(checks.empty() ? asNumbers
                                       : "CASE WHEN " + joinTexts(checks, " AND ") + " THEN " +
                                             asNumbers + " ELSE " + asTexts + " END");
    }
    return "(" + joinTexts(parts, " AND ") + ")";
}

}  // namespace

// A condition of relam's selection as an SQL condition. Written from the condition's tree in
// one pass, with an explicit stack, so that a long or deep condition costs its length.
std::string conditionSql(const Condition& condition,
                         const std::function<std::string(int)>& columnAt) {
    std::vector<Condition::ReadComparison> comparisons = condition.readComparisons();
    // The condition's tree: a comparison's SQL, or "not", "and", "or" over earlier parts.
    struct Part {
        Condition::ReadStep::Kind kind;
        std::string text;
        int left;
        int right;
    };
    std::vector<Part> parts;
    std::vector<int> operands;
    for (const Condition::ReadStep& step : condition.readSteps()) {
        const int made = static_cast<int>(parts.size());
        if (step.kind == Condition::ReadStep::Compare) {
            parts.push_back(
                {step.kind,
                 comparisonSql(comparisons[static_cast<std::size_t>(step.comparison)], columnAt),
                 -1, -1});
        } else if (step.kind == Condition::ReadStep::Not) {
            parts.push_back({step.kind, std::string(), operands.back(), -1});
            operands.pop_back();
        } else {
            const int right = operands.back();
            operands.pop_back();
            parts.push_back({step.kind, std::string(), operands.back(), right});
            operands.pop_back();
        }
        operands.push_back(made);
    }
    // Each item is a part to write, or (when `text` is set) a piece of punctuation. An "and"
    // under an "and" (an "or" under an "or") is written bare, without its parentheses: a chain
    // of them stays one flat list, as an engine's parser takes any length of (SQLite's refuses
    // some 100 nested parentheses, as an "in" list of 100 values would otherwise give).
    struct Item {
        int part;
        const char* text;
        bool bare;
    };
    std::string out;
    std::vector<Item> todo{{operands.back(), nullptr, false}};
    while (!todo.empty()) {
        const Item item = todo.back();
        todo.pop_back();
        if (item.text != nullptr) {
            out += item.text;
            continue;
        }
        const Part& part = parts[static_cast<std::size_t>(item.part)];
        switch (part.kind) {
            case Condition::ReadStep::Compare:
                out += part.text;
                break;
            case Condition::ReadStep::Not:
                todo.push_back({-1, ")", false});
                todo.push_back({part.left, nullptr, false});
                todo.push_back({-1, "(NOT ", false});
                break;
            default: {
                auto alike = [&](int child) {
                    return parts[static_cast<std::size_t>(child)].kind == part.kind;
                };
                if (!item.bare) todo.push_back({-1, ")", false});
                todo.push_back({part.right, nullptr, alike(part.right)});
                todo.push_back(
                    {-1, part.kind == Condition::ReadStep::And ? " AND " : " OR ", false});
                todo.push_back({part.left, nullptr, alike(part.left)});
                if (!item.bare) todo.push_back({-1, "(", false});
                break;
            }
        }
    }
    return out;
}

}  // namespace relam::sql
