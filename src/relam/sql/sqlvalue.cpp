#include "relam/sql/sqlvalue.h"

#include <vector>

#include "relam/model/decimal.h"
#include "relam/sql/sqltext.h"

namespace relam::sql {

namespace {

using Op = ValueExpression::Op;

// A piece of SQL: a text (TEXT) or a number (DOUBLE PRECISION), either of which may be NULL;
// `plain` for a column or a constant, which may be written more than once.
struct Piece {
    bool number;
    std::string sql;
    bool plain;
    std::string asNumber;  // for a constant that reads as a number: it as an SQL number
};

// `sql` bound to the name v for `use`, which may name it many times, in a scalar subquery.
std::string named(const std::string& sql, const std::string& use) {
    return "(SELECT " + use + " FROM (SELECT " + sql + " AS v) AS named_value)";
}

std::string asText(const Piece& p) {
    if (!p.number) return p.sql;
    if (p.plain) return numberAsText(p.sql);
    return named(p.sql, numberAsText("v"));
}

std::string asNumberOrNull(const Piece& p) {
    if (p.number) return p.sql;
    if (!p.asNumber.empty()) return p.asNumber;
    auto convert = [](const std::string& v) {
        return "CASE WHEN " + isNumber(v) + " THEN " + asNumber(v) + " END";
    };
    if (p.plain) return "(" + convert(p.sql) + ")";
    return named(p.sql, convert("v"));
}

}  // namespace

std::string valueSql(const BoundValue& value, const std::function<std::string(int)>& columnAt) {
    std::vector<Piece> stack;
    for (const BoundValue::ReadStep& step : value.steps()) {
        if (step.op == Op::Attribute) {
            stack.push_back({false, columnAt(step.position), true, std::string()});
            continue;
        }
        if (step.op == Op::Constant) {
            // As written ("2.50" stays "2.50" as a text), known to be a number or not.
            stack.push_back({false, quoteText(step.text), true,
                             readDecimal(step.text) ? numberConstant(step.text) : std::string()});
            continue;
        }
        const std::size_t first = stack.size() - static_cast<std::size_t>(step.arguments);
        std::vector<Piece> args(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
        stack.resize(first);
        auto number = [&](std::size_t k) { return asNumberOrNull(args[k]); };
        auto text = [&](std::size_t k) { return asText(args[k]); };
        Piece result{true, std::string(), false, std::string()};
        switch (step.op) {
            case Op::Negate:
                result.sql = "(-" + number(0) + ")";
                break;
            case Op::Add:
            case Op::Subtract:
            case Op::Multiply: {
                const char* sign = step.op == Op::Add        ? " + "
                                   : step.op == Op::Subtract ? " - "
                                                             : " * ";
                result.sql = "(" + number(0) + sign + number(1) + ")";
                break;
            }
            case Op::Divide:
                result.sql = "(" + number(0) + " / NULLIF(" + number(1) + ", 0))";
                break;
            case Op::Remainder:
                // NUMERIC: PostgreSQL has no mod of floating point; the sign is the dividend's.
                result.sql = asNumber("mod(CAST(" + number(0) + " AS NUMERIC), CAST(NULLIF(" +
                                      number(1) + ", 0) AS NUMERIC))");
                break;
            case Op::Concatenate:
                result.number = false;
                result.sql = "(" + text(0) + " || " + text(1) + ")";
                break;
            case Op::Lower:
            case Op::Upper:
                result.number = false;
                result.sql =
                    std::string(step.op == Op::Lower ? "lower(" : "upper(") + text(0) + ")";
                break;
            case Op::Length:
                result.sql = asNumber("length(" + text(0) + ")");
                break;
            case Op::Substr:
                result.number = false;
                result.sql = "substr(" + text(0) + ", CAST(" + number(1) + " AS INTEGER)" +
                             (step.arguments == 3 ? ", CAST(" + number(2) + " AS INTEGER)" : "") +
                             ")";
                break;
            case Op::Abs:
                result.sql = "abs(" + number(0) + ")";
                break;
            case Op::Round:
                // NUMERIC: PostgreSQL rounds to places only there, half away from zero.
                result.sql = asNumber("round(CAST(" + number(0) + " AS NUMERIC)" +
                                      (step.arguments == 2 ? ", CAST(" + number(1) + " AS INTEGER)"
                                                           : std::string(", 0")) +
                                      ")");
                break;
            case Op::Coalesce: {
                std::vector<std::string> texts;
                for (std::size_t k = 0; k < args.size(); ++k) texts.push_back(text(k));
                result.number = false;
                result.sql = "COALESCE(" + joinTexts(texts, ", ") + ")";
                break;
            }
            default:
                break;
        }
        stack.push_back(std::move(result));
    }
    return asText(stack.back());
}

}  // namespace relam::sql
