// The joins with a condition, the right semi-join, duplicate removal and limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "exception.h"
#include "nulltables.h"
#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::cellsOf;
using test::makeTable;
using test::makeTableWithNulls;
using test::Rows;
using test::schemaOf;

const char* const N = test::kNullCell;

// Under R.b = S.b: R's 1 meets S's x7 and x8, R's 2 and 3 meet nothing, S's w meets nothing.
const Table kR = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
const Table kS = makeTable("S", {"b string", "c int"}, {{"x", "7"}, {"w", "9"}, {"x", "8"}});
const Table kSEmpty = makeTable("S", {"b string", "c int"});

using Operator = std::function<Table(const Table&, const Table&, const ConditionTree&)>;

struct Case {
    const char* label;
    Operator op;
    const char* condition;
    Table t2;
    const char* name;
    const char* schema;
    Rows rows;
};

TEST(ThetaJoins, PairRowsAsTheThetaJoinAndPadOrFilter) {
    const char* const kBoth = "(R.a int, R.b string, S.b string, S.c int)";
    const char* const kLeft = "(R.a int, R.b string)";
    const Case cases[] = {
        {"left",
         thetaLeftJoin,
         "R.b = S.b",
         kS,
         "leftjoin(R, S)",
         kBoth,
         {{"1", "x", "x", "7"}, {"1", "x", "x", "8"}, {"2", "y", N, N}, {"3", "z", N, N}}},
        {"right",
         thetaRightJoin,
         "R.b = S.b",
         kS,
         "rightjoin(R, S)",
         kBoth,
         {{"1", "x", "x", "7"}, {"1", "x", "x", "8"}, {N, N, "w", "9"}}},
        {"full",
         thetaFullJoin,
         "R.b = S.b",
         kS,
         "fulljoin(R, S)",
         kBoth,
         {{"1", "x", "x", "7"},
          {"1", "x", "x", "8"},
          {"2", "y", N, N},
          {"3", "z", N, N},
          {N, N, "w", "9"}}},
        // A condition that is no equality: R's 1 and 2 meet every S row with a larger c.
        {"left, inequality",
         thetaLeftJoin,
         "R.a > 1 and S.c < 8",
         kS,
         "leftjoin(R, S)",
         kBoth,
         {{"2", "y", "x", "7"}, {"3", "z", "x", "7"}, {"1", "x", N, N}}},
        {"left, empty right",
         thetaLeftJoin,
         "R.b = S.b",
         kSEmpty,
         "leftjoin(R, S)",
         kBoth,
         {{"1", "x", N, N}, {"2", "y", N, N}, {"3", "z", N, N}}},
        {"semi", thetaSemiJoin, "R.b = S.b", kS, "semijoin(R, S)", kLeft, {{"1", "x"}}},
        {"semi, every row",
         thetaSemiJoin,
         "R.a < S.c",
         kS,
         "semijoin(R, S)",
         kLeft,
         {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        {"anti", thetaAntiJoin, "R.b = S.b", kS, "antijoin(R, S)", kLeft, {{"2", "y"}, {"3", "z"}}},
        {"anti, empty right",
         thetaAntiJoin,
         "R.b = S.b",
         kSEmpty,
         "antijoin(R, S)",
         kLeft,
         {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        // The right semi-join keeps S's rows, named as the theta join names them.
        {"right semi",
         thetaRightSemiJoin,
         "R.b = S.b",
         kS,
         "rightsemijoin(R, S)",
         "(S.b string, S.c int)",
         {{"x", "7"}, {"x", "8"}}},
    };
    for (const Case& c : cases) {
        Table result = c.op(kR, c.t2, readCondition(c.condition));
        EXPECT_EQ(result.getName(), c.name) << c.label;
        EXPECT_EQ(schemaOf(result), c.schema) << c.label;
        EXPECT_EQ(cellsOf(result), c.rows) << c.label;
    }
}

// A comparison with NULL is false, so a NULL key meets nothing: its row is padded or kept by
// the anti-join. Two rows all NULL that meet nothing pad to one row of the full join.
TEST(ThetaJoins, NullsMeetNothing) {
    const Table r = makeTableWithNulls("R", {"a int"}, {{N}, {"1"}});
    const Table s = makeTableWithNulls("S", {"b int"}, {{N}, {"1"}});
    const ConditionTree equal = readCondition("R.a = S.b");
    EXPECT_EQ(cellsOf(thetaFullJoin(r, s, equal)), (Rows{{"1", "1"}, {N, N}}));
    EXPECT_EQ(cellsOf(thetaLeftJoin(r, s, equal)), (Rows{{"1", "1"}, {N, N}}));
    EXPECT_EQ(cellsOf(thetaAntiJoin(r, s, equal)), (Rows{{N}}));
    EXPECT_EQ(cellsOf(thetaSemiJoin(r, s, equal)), (Rows{{"1"}}));
}

// An unknown or ambiguous name in the condition is reported as the theta join reports it.
TEST(ThetaJoins, ConditionNamesTheQualifiedAttributes) {
    for (const Operator& op :
         std::vector<Operator>{thetaLeftJoin, thetaRightJoin, thetaFullJoin, thetaSemiJoin,
                               thetaRightSemiJoin, thetaAntiJoin}) {
        EXPECT_THROW(op(kR, kS, readCondition("b = 1")), Exception);
        EXPECT_THROW(op(kR, kR, readCondition("R.a = 1")), Exception);
    }
}

TEST(Limit, KeepsTheFirstRowsInOrder) {
    const struct {
        std::size_t count;
        Rows rows;
    } cases[] = {
        {0, {}},
        {2, {{"1", "x"}, {"2", "y"}}},
        {3, {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        {1000, {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
    };
    for (const auto& c : cases) {
        Table result = limit(kR, c.count);
        EXPECT_EQ(schemaOf(result), "(a int, b string)") << c.count;
        EXPECT_EQ(result.getName(), "R") << c.count;
        EXPECT_EQ(cellsOf(result), c.rows) << c.count;
    }
    // After a sort, the first rows of its order.
    EXPECT_EQ(cellsOf(limit(sort(kS, "c desc"), 2)), (Rows{{"w", "9"}, {"x", "8"}}));
}

TEST(Limit, ReadsAWholeNumberOnly) {
    const struct {
        const char* text;
        std::size_t count;
    } good[] = {{"0", 0},
                {"7", 7},
                {" 12 ", 12},
                {"007", 7},
                {"99999999999999999999999999", std::numeric_limits<std::size_t>::max()}};
    for (const auto& c : good) EXPECT_EQ(readRowLimit(c.text).count, c.count) << c.text;
    for (const char* bad : {"", " ", "-1", "+1", "2.5", "1e3", "k", "1 2", "0x10"}) {
        try {
            readRowLimit(bad);
            ADD_FAILURE() << "read: '" << bad << "'";
        } catch (const Exception& e) {
            EXPECT_NE(e.getMessage().find("whole number, 0 or more"), std::string::npos) << bad;
        }
    }
}

TEST(Distinct, LeavesASetAsItIs) {
    Table result = distinct(kS);
    EXPECT_EQ(result.getName(), "S");
    EXPECT_EQ(cellsOf(result), cellsOf(kS));
}

}  // namespace
}  // namespace relam
