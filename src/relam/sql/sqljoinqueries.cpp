// The joins and the division: the operators that match the rows of one operand with those of
// the other.
#include "relam/sql/sqlquerywriter.h"

#include <map>
#include <utility>

#include "relam/model/attributes.h"
#include "relam/operators/condition.h"
#include "relam/operators/joinplan.h"
#include "relam/operators/projection.h"
#include "relam/operators/resultnames.h"
#include "relam/sql/sqlcondition.h"
#include "relam/sql/sqltext.h"

namespace relam::sql {

namespace {

// Whether the natural joins, and the joins that stand for them (semi-, anti- and outer
// joins), pair a NULL with a NULL: relam's rows compare NULL equal to NULL, as its set
// operators and SQL's do.
constexpr bool kJoinsMatchNulls = true;

// Two values that relam's rows hold equal: the same text, or both NULL. Used where the
// condition stands in a WHERE or ON, which takes an unknown as false.
std::string sameValue(const std::string& x, const std::string& y) {
    return "(" + x + " = " + y + " OR " + x + " IS NULL AND " + y + " IS NULL)";
}

std::string joinMatch(const std::string& x, const std::string& y) {
    return kJoinsMatchNulls ? sameValue(x, y) : x + " = " + y;
}

// The natural join's match of the rows aliased l and r on its common attributes.
std::string naturalMatch(const JoinPlan& plan) {
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < plan.left_common.size(); ++k)
        parts.push_back(
            joinMatch(column("l", plan.left_common[k]), column("r", plan.right_common[k])));
    return parts.empty() ? "1 = 1" : joinTexts(parts, " AND ");
}

const std::string kNull = "CAST(NULL AS TEXT)";

// The condition of a join with one, on the pair of rows aliased l and r, l's `w1` columns
// first. A condition that keeps every pair is "1 = 1".
std::string pairCondition(const Condition& condition, int w1) {
    if (condition.keepsEveryRow()) return "1 = 1";
    return conditionSql(condition,
                        [w1](int p) { return p < w1 ? column("l", p) : column("r", p - w1); });
}

}  // namespace

Relation QueryWriter::join(const Relation& l, const Relation& r, const Table& left,
                           const Table& right) {
    if (!shareAnAttribute(left.schema(), right.schema())) return product(l, r, "");
    JoinPlan plan = planJoin(left.schema(), right.schema());
    std::string items = columns("l", upTo(l.width));
    if (!plan.right_extra.empty()) items += ", " + columns("r", plan.right_extra);
    return define(plan.schema.getSize(), selectRows() + items + " FROM " + l.name + " AS l JOIN " +
                                             r.name + " AS r ON " + naturalMatch(plan));
}

// The projection of the natural join onto the left operand's attributes, as relam defines
// it; in the common case, where every name finds its own column, the rows of l that have a
// partner.
Relation QueryWriter::semiJoin(const Relation& l, const Relation& r, const Table& left,
                               const Table& right) {
    const bool asProduct = !shareAnAttribute(left.schema(), right.schema());
    JoinPlan plan;
    if (!asProduct) plan = planJoin(left.schema(), right.schema());
    Attributes joined = asProduct ? qualifiedSchema(left, right) : plan.schema;
    std::list<std::string> names;
    for (int p = 0; p < l.width; ++p) names.push_back(joined.at(p).getSecond());
    std::vector<Attribute> kept;
    std::vector<int> positions = projectedPositions(joined, names, kept);
    if (positions != upTo(l.width)) return project(join(l, r, left, right), positions);
    return define(l.width, "SELECT * FROM " + l.name + " AS l WHERE EXISTS (SELECT 1 FROM " +
                               r.name + " AS r WHERE " + naturalMatch(plan) + ")");
}

// The rows of l without a partner in r.
Relation QueryWriter::antiJoin(const Relation& l, const Relation& r, const Table& left,
                               const Table& right) {
    JoinPlan plan = planJoin(left.schema(), right.schema());
    return define(l.width, "SELECT * FROM " + l.name + " AS l WHERE NOT EXISTS (SELECT 1 FROM " +
                               r.name + " AS r WHERE " + naturalMatch(plan) + ")");
}

// The natural join, then the rows of l without a partner (when `padLeft`), then those of r
// (when `padRight`), padded with NULL; a row of r puts its values of the common attributes
// in l's columns of them.
Relation QueryWriter::outerJoin(const Relation& l, const Relation& r, const Table& left,
                                const Table& right, bool padLeft, bool padRight) {
    JoinPlan plan = planJoin(left.schema(), right.schema());
    std::vector<int> added = plan.right_extra;
    if (plan.left_common.empty()) added = upTo(r.width);
    const std::string match = naturalMatch(plan);
    std::string joined = columns("l", upTo(l.width));
    if (!added.empty()) joined += ", " + columns("r", added);
    std::string select =
        "SELECT " + joined + " FROM " + l.name + " AS l JOIN " + r.name + " AS r ON " + match;
    if (padLeft) {
        std::vector<std::string> items{columns("l", upTo(l.width))};
        for (std::size_t k = 0; k < added.size(); ++k) items.push_back(kNull);
        select += unionWord() + std::string("SELECT ") + joinTexts(items, ", ") + " FROM " +
                  l.name + " AS l WHERE NOT EXISTS (SELECT 1 FROM " + r.name + " AS r WHERE " +
                  match + ")";
    }
    if (padRight) {
        std::vector<std::string> items(static_cast<std::size_t>(l.width), kNull);
        for (std::size_t k = 0; k < plan.left_common.size(); ++k)
            items[static_cast<std::size_t>(plan.left_common[k])] =
                column("r", plan.right_common[k]);
        for (int q : added) items.push_back(column("r", q));
        select += unionWord() + std::string("SELECT ") + joinTexts(items, ", ") + " FROM " +
                  r.name + " AS r WHERE NOT EXISTS (SELECT 1 FROM " + l.name + " AS l WHERE " +
                  match + ")";
    }
    return define(l.width + static_cast<int>(added.size()), select);
}

Relation QueryWriter::thetaOuterJoin(const Relation& l, const Relation& r, const Table& result,
                                     const Parameter& parameter, bool padLeft, bool padRight) {
    const Condition condition(std::get<ConditionTree>(parameter.value), result.schema());
    const std::string match = pairCondition(condition, l.width);
    const std::string both = columns("l", upTo(l.width)) + ", " + columns("r", upTo(r.width));
    std::string select = "SELECT " + both + " FROM " + l.name + " AS l CROSS JOIN " + r.name +
                         " AS r WHERE " + match;
    if (padLeft) {
        std::vector<std::string> items{columns("l", upTo(l.width))};
        for (int k = 0; k < r.width; ++k) items.push_back(kNull);
        select += unionWord() + std::string("SELECT ") + joinTexts(items, ", ") + " FROM " +
                  l.name + " AS l WHERE NOT EXISTS (SELECT 1 FROM " + r.name + " AS r WHERE " +
                  match + ")";
    }
    if (padRight) {
        std::vector<std::string> items(static_cast<std::size_t>(l.width), kNull);
        items.push_back(columns("r", upTo(r.width)));
        select += unionWord() + std::string("SELECT ") + joinTexts(items, ", ") + " FROM " +
                  r.name + " AS r WHERE NOT EXISTS (SELECT 1 FROM " + l.name + " AS l WHERE " +
                  match + ")";
    }
    return define(l.width + r.width, select);
}

Relation QueryWriter::thetaFilter(const Relation& l, const Relation& r, const Table& left,
                                  const Table& right, const Parameter& parameter, bool without) {
    const Condition condition(std::get<ConditionTree>(parameter.value),
                              qualifiedSchema(left, right));
    return define(l.width, "SELECT * FROM " + l.name + " AS l WHERE " +
                               (without ? "NOT EXISTS" : "EXISTS") + " (SELECT 1 FROM " + r.name +
                               " AS r WHERE " + pairCondition(condition, l.width) + ")");
}

// The combinations of l's own attributes that l holds with every row of r: two NOT EXISTS.
// The attributes r shares with l line up as relam's division lines them up, the k-th copy
// of an attribute with its k-th copy.
Relation QueryWriter::divide(const Table& left, const Relation& l, const Table& right,
                             const Relation& r) {
    std::map<std::pair<std::string, std::string>, std::vector<int>> divisorPositions;
    for (int q = 0; q < right.getColumnNumber(); ++q) {
        const Attribute& a = right.schema().at(q);
        divisorPositions[{a.getFirst(), a.getSecond()}].push_back(q);
    }
    std::map<std::pair<std::string, std::string>, std::size_t> copiesSeen;
    std::vector<int> own;
    std::vector<std::string> conditions;
    for (int p = 0; p < left.getColumnNumber(); ++p) {
        const Attribute& a = left.schema().at(p);
        auto found = divisorPositions.find({a.getFirst(), a.getSecond()});
        if (found == divisorPositions.end()) {
            own.push_back(p);
            conditions.push_back(sameValue(column("b", p), column("a", p)));
            continue;
        }
        std::size_t copy = copiesSeen[{a.getFirst(), a.getSecond()}]++;
        conditions.push_back(sameValue(column("b", p), column("d", found->second[copy])));
    }
    return define(static_cast<int>(own.size()),
                  "SELECT DISTINCT " + columns("a", own) + " FROM " + l.name +
                      " AS a WHERE NOT EXISTS (SELECT 1 FROM " + r.name +
                      " AS d WHERE NOT EXISTS (SELECT 1 FROM " + l.name + " AS b WHERE " +
                      joinTexts(conditions, " AND ") + "))");
}

}  // namespace relam::sql
