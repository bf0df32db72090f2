/*
 * Tests the answer-checking pieces. compareResults sorts a difference between a model result and
 * an answer into None, Schema, Rows or Order, with counts, listed rows and a suggested rename.
 * lastSortOf finds the sort that governs a program's value. shrinkRows cuts the input rows down to
 * a small set that still shows a difference, within a deadline. checkAnswer and
 * checkAnswerIsolated give verdicts over a fixture database of suppliers and shipments, and
 * encodeReport and decodeReports carry reports as bytes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relam/check/answercheck.h"
#include "relam/check/isolatedcheck.h"
#include "relam/check/resultcomparison.h"
#include "relam/check/rowshrinking.h"
#include "relam/expression/program.h"
#include "tablemaker.h"

namespace relam::check {
namespace {

using test::makeTable;
using test::Rows;

// A table of string attributes named as listed.
Table strings(const std::vector<std::string>& names, const Rows& rows) {
    // Every attribute is typed string, so {"a", "b"} becomes {"a string", "b string"}; the table
    // is always named R, since only attribute names and rows matter to the comparison.
    std::vector<std::string> entries;
    for (const std::string& name : names) entries.push_back(name + " string");
    return makeTable("R", entries, rows);
}

TEST(ResultComparison, TellsTheKindOfDifference) {
    struct Case {
        const char* what;
        Table model;
        Table answer;
        std::optional<OrderRule> order;
        DifferenceKind expected;
    };
    // The cases fix a precedence: Schema is reported before Rows ("names before rows") and Rows
    // before Order ("rows before order"). Numbers match by value, so "2.50" = "2.5", "-0" = "0"
    // and "+3." = "3", while "1e3" is not a decimal number and stays unequal to "1000".
    const Case cases[] = {
        {"attributes matched by name, not position", strings({"a", "b"}, {{"1", "x"}, {"2", "y"}}),
         strings({"b", "a"}, {{"y", "2"}, {"x", "1"}}), std::nullopt, DifferenceKind::None},
        {"numbers compare as numbers", strings({"a"}, {{"2.50"}, {"-0"}, {"007"}, {"+3."}}),
         strings({"a"}, {{"0"}, {"2.5"}, {"7"}, {"3"}}), std::nullopt, DifferenceKind::None},
        {"texts compare exactly", strings({"a"}, {{"Paris"}}), strings({"a"}, {{"paris"}}),
         std::nullopt, DifferenceKind::Rows},
        {"a text that is no decimal number stays a text", strings({"a"}, {{"1e3"}}),
         strings({"a"}, {{"1000"}}), std::nullopt, DifferenceKind::Rows},
        {"row order ignored without a sort", strings({"a"}, {{"1"}, {"2"}}),
         strings({"a"}, {{"2"}, {"1"}}), std::nullopt, DifferenceKind::None},
        {"row order checked after a sort", strings({"a"}, {{"2"}, {"10"}}),
         strings({"a"}, {{"10"}, {"2"}}), OrderRule{"a"}, DifferenceKind::Order},
        {"ties of the sort in any order", strings({"k", "v"}, {{"1", "x"}, {"1", "y"}, {"2", "z"}}),
         strings({"v", "k"}, {{"y", "1"}, {"x", "1"}, {"z", "2"}}), OrderRule{"k"},
         DifferenceKind::None},
        {"rows before order", strings({"a"}, {{"2"}, {"1"}}), strings({"a"}, {{"1"}}),
         OrderRule{"a desc"}, DifferenceKind::Rows},
        {"names before rows", strings({"a"}, {{"1"}}), strings({"b"}, {{"2"}}), std::nullopt,
         DifferenceKind::Schema},
        {"a repeated name counts", strings({"a", "a"}, {}), strings({"a"}, {}), std::nullopt,
         DifferenceKind::Schema},
    };
    for (const Case& c : cases) {
        // The last argument bounds how many rows are listed; CountsEveryRowAndListsAFew shows a
        // bound of 1 listing a single row while the counts stay complete.
        Difference d = compareResults(c.model, c.answer, c.order, 10);
        EXPECT_EQ(d.kind, c.expected) << c.what;
    }
}

// A NULL value (a default Data) equals another NULL, but never the four-letter text "NULL".
TEST(ResultComparison, NullIsNoText) {
    Table model = strings({"a"}, {});
    model.setRow(Row(std::vector<Data>{Data()}));
    Table same = strings({"a"}, {});
    same.setRow(Row(std::vector<Data>{Data()}));
    EXPECT_EQ(compareResults(model, same, std::nullopt, 10).kind, DifferenceKind::None);
    // The NULL row is missing and the "NULL" text row is extra, so each count is 1.
    Difference d = compareResults(model, strings({"a"}, {{"NULL"}}), std::nullopt, 10);
    EXPECT_EQ(d.kind, DifferenceKind::Rows);
    EXPECT_EQ(d.missingCount, 1u);
    EXPECT_EQ(d.extraCount, 1u);
}

TEST(ResultComparison, CountsEveryRowAndListsAFew) {
    Table model = strings({"a", "b"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}, {"4", "w"}});
    Table answer = strings({"b", "a"}, {{"x", "1"}, {"q", "9"}, {"y", "2.0"}});
    // Tracing the rows: (x, 1) matches (1, x); (y, 2.0) matches (2, y) because 2.0 reads as 2; (q,
    // 9) is extra; (3, z) and (4, w) are missing. That gives 2 missing and 1 extra, and with a
    // bound of 1 only "3, z" is listed.
    Difference d = compareResults(model, answer, std::nullopt, 1);
    EXPECT_EQ(d.kind, DifferenceKind::Rows);
    EXPECT_EQ(d.missingCount, 2u);
    EXPECT_EQ(d.extraCount, 1u);
    // Listed in the model's attribute order, the first ones of each result.
    EXPECT_EQ(d.missingRows, std::vector<std::string>{"3, z"});
    EXPECT_EQ(d.extraRows, std::vector<std::string>{"9, q"});
    std::string text = explainDifference(d, std::nullopt);
    EXPECT_NE(text.find("2 rows missing, 1 row extra"), std::string::npos) << text;
    EXPECT_NE(text.find("... and 1 more"), std::string::npos) << text;
    // Two spellings of one number are one row of the model.
    Difference twice =
        compareResults(strings({"a"}, {{"1"}, {"1.0"}}), strings({"a"}, {}), std::nullopt, 10);
    EXPECT_EQ(twice.missingCount, 1u);
}

TEST(ResultComparison, OffersTheRenameThatFixesOnlyNames) {
    Table model =
        strings({"sname", "city", "n"}, {{"Smith", "London", "1"}, {"Jones", "Paris", "2"}});
    // The answer's columns are in another order, under other names; pairing them by order
    // alone (name -> sname, town -> city) is wrong, the values tell the right pairing.
    Table answer =
        strings({"n", "town", "name"}, {{"1", "Smith", "London"}, {"2", "Jones", "Paris"}});
    // n matches by name. The values of town equal those of sname and the values of name equal
    // those of city, so the rename pairs them by content.
    Difference d = compareResults(model, answer, std::nullopt, 10);
    ASSERT_EQ(d.kind, DifferenceKind::Schema);
    EXPECT_EQ(d.missingNames, (std::vector<std::string>{"sname", "city"}));
    EXPECT_EQ(d.extraNames, (std::vector<std::string>{"town", "name"}));
    EXPECT_EQ(d.fixingRename, "town -> sname, name -> city");
    // No rename is offered when the rows differ too.
    Table wrong =
        strings({"n", "town", "name"}, {{"1", "Smith", "Paris"}, {"2", "Jones", "Paris"}});
    EXPECT_EQ(compareResults(model, wrong, std::nullopt, 10).fixingRename, "");
}

TEST(ResultComparison, ShowsWhereTheOrderBreaks) {
    Table model = strings({"n", "v"}, {{"a", "30"}, {"b", "20"}, {"c", "10"}});
    Table answer = strings({"n", "v"}, {{"a", "30"}, {"c", "10"}, {"b", "20"}});
    // Under "v desc" the answer's rows at positions 1 (c, 10) and 2 (b, 20) are out of order, so
    // those zero-based positions are reported, with the later row's text.
    Difference d = compareResults(model, answer, OrderRule{"v desc"}, 10);
    ASSERT_EQ(d.kind, DifferenceKind::Order);
    EXPECT_EQ(d.earlierRow, 1);
    EXPECT_EQ(d.laterRow, 2);
    EXPECT_EQ(d.laterText, "b, 20");
    // Numbers sort as numbers: 9 before 10 ascending.
    EXPECT_EQ(compareResults(strings({"v"}, {{"9"}, {"10"}}), strings({"v"}, {{"9"}, {"10"}}),
                             OrderRule{"v"}, 10)
                  .kind,
              DifferenceKind::None);
}

TEST(LastSort, FollowsTheProgramsValue) {
    struct Case {
        const char* program;
        std::optional<std::string> keys;
    };
    // The sort survives assignments, copies and limit, and is lost through project, through a
    // reassignment, and when the last statement's value is unsorted. The τ spelling is read like
    // sort.
    const Case cases[] = {
        {"sort[a](R)", "a"},
        {"τ[a desc, b](R)", "a desc, b"},
        {"X = sort[b desc](R); X", "b desc"},
        {"X = sort[b](R); Y = X; Y", "b"},
        {"X = sort[b](R); X = R; X", std::nullopt},
        {"project[a](sort[a](R))", std::nullopt},
        {"limit[2](sort[a desc](R))", "a desc"},
        {"X = limit[1](limit[2](sort[b](R))); X", "b"},
        {"limit[2](R)", std::nullopt},
        {"sort[a](R); project[a](R)", std::nullopt},
        {"R", std::nullopt},
    };
    for (const Case& c : cases) {
        // Keys are compared as the text between the brackets, e.g. "a desc, b".
        std::optional<OrderRule> rule = lastSortOf(parseProgram(c.program));
        ASSERT_EQ(rule.has_value(), c.keys.has_value()) << c.program;
        if (rule) {
            EXPECT_EQ(rule->keys, *c.keys) << c.program;
        }
    }
}

// A linear search of the selection for the row with this table index and row index.
bool holds(const RowSelection& rows, int table, int row) {
    for (const RowId& id : rows) {
        if (id.table == table && id.row == row) return true;
    }
    return false;
}

TEST(RowShrinking, FindsTheRowsTheDifferenceNeeds) {
    auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // Differs while row 3 of table 0 and row 5 of table 2 are both kept.
    auto needsTwo = [](const RowSelection& rows) { return holds(rows, 0, 3) && holds(rows, 2, 5); };
    // Each entry is the row count of one table, so table 3 has no rows. Only rows 3 of table 0 and
    // 5 of table 2 are needed, so exactly those two remain, and no smaller set works.
    ShrinkResult found = shrinkRows({10, 50, 8, 0, 30}, needsTwo, far);
    ASSERT_EQ(found.rows.size(), 2u);
    EXPECT_TRUE(holds(found.rows, 0, 3) && holds(found.rows, 2, 5));
    EXPECT_TRUE(found.minimal);
    // Any of several rows will do: one is kept.
    auto anyEven = [](const RowSelection& rows) {
        for (const RowId& id : rows) {
            if (id.row % 2 == 0 && id.table == 1) return true;
        }
        return false;
    };
    // Any even row of table 1 satisfies the predicate, so a single row of its 1000 is kept.
    found = shrinkRows({3, 1000}, anyEven, far);
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_TRUE(found.minimal);
    // A difference without any row.
    found = shrinkRows(
        {4, 4}, [](const RowSelection&) { return true; }, far);
    EXPECT_TRUE(found.rows.empty());
    EXPECT_TRUE(found.minimal);
}

TEST(RowShrinking, StopsAtTheDeadline) {
    int asked = 0;
    auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // With the deadline already passed the predicate is never asked, and all 5 + 5 = 10 rows come
    // back unshrunk.
    ShrinkResult found = shrinkRows(
        {5, 5},
        [&](const RowSelection&) {
            ++asked;
            return true;
        },
        past);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(found.rows.size(), 10u);
    EXPECT_FALSE(found.minimal);
}

// A database of suppliers and shipments, the model answer over it, and checks of answers.
class AnswerCheck : public ::testing::Test {
  protected:
    // Each test gets a fresh fixture with one data set holding S (four suppliers) and SP (four
    // shipments).
    AnswerCheck() {
        DataSet set{"the tables", std::make_unique<Database>()};
        set.tables->addTable(makeTable("S", {"sno string", "city string", "status int"},
                                       {{"S1", "London", "20"},
                                        {"S2", "Paris", "10"},
                                        {"S3", "Paris", "30"},
                                        {"S4", "London", "20"}}));
        set.tables->addTable(makeTable("SP", {"sno string", "pno string"},
                                       {{"S1", "P1"}, {"S1", "P2"}, {"S2", "P1"}, {"S3", "P2"}}));
        data.push_back(std::move(set));
    }

    std::vector<DataSet> data;
};

TEST_F(AnswerCheck, GivesVerdictsAndASmallCounterexample) {
    // The model gives the Paris suppliers with shipments, S2 and S3. The join answer gives the
    // same, while semijoin(S, SP) adds S1, the one extra row; the callback is called once for that
    // report.
    ModelAnswer model("project[sno](semijoin(select[city = 'Paris'](S), SP))", data);
    CheckSettings settings;
    CheckReport same = checkAnswer(model, data, "π[sno](σ[city = 'Paris'](join(S, SP)))", settings);
    EXPECT_EQ(same.verdict, Verdict::Same);

    int published = 0;
    CheckReport different = checkAnswer(model, data, "project[sno](semijoin(S, SP))", settings,
                                        [&](const CheckReport&) { ++published; });
    EXPECT_EQ(different.verdict, Verdict::Different);
    EXPECT_EQ(different.missing, 0u);
    EXPECT_EQ(different.extra, 1u);  // S1
    // S1 and one of its shipments.
    EXPECT_EQ(different.counterexampleRows, std::optional<std::size_t>(2));
    EXPECT_TRUE(different.minimal);
    EXPECT_EQ(published, 1);
    EXPECT_NE(different.details.find("S(sno string, city string, status int)\nS1, London, 20\n"),
              std::string::npos)
        << different.details;

    // An answer naming an unknown table gives an Error verdict that carries the evaluation's
    // message.
    CheckReport failed = checkAnswer(model, data, "project[sno](T)", settings);
    EXPECT_EQ(failed.verdict, Verdict::Error);
    EXPECT_EQ(failed.message, "There is no table named: 'T'!");
    EXPECT_NE(failed.details.find("Reason: The answer failed: There is no table named: 'T'!"),
              std::string::npos);
}

TEST_F(AnswerCheck, TheAnswersAssignmentsDoNotReachTheModel) {
    // The model reads S; an answer that assigns S must not change what the model sees later,
    // in the counterexample search.
    ModelAnswer model("project[sno](S)", data);
    // The answer gives S2 and S3 while the model gives S1 to S4, so S1 and S4 are missing. A
    // one-row counterexample is possible only if the model kept reading the original S.
    CheckReport report =
        checkAnswer(model, data, "S = select[city = 'Paris'](S); project[sno](S)", CheckSettings());
    EXPECT_EQ(report.verdict, Verdict::Different);
    EXPECT_EQ(report.missing, 2u);
    EXPECT_EQ(report.counterexampleRows, std::optional<std::size_t>(1));
}

TEST_F(AnswerCheck, IsolatedAnswersEndWithAVerdict) {
    ModelAnswer model("project[sno](S)", data);
    CheckSettings settings;
    IsolationLimits limits;
    // SP ships from S1, S2 and S3 only, so S4 is the one missing row.
    CheckReport different = checkAnswerIsolated(model, data, "project[sno](SP)", settings, limits);
    EXPECT_EQ(different.verdict, Verdict::Different);
    EXPECT_EQ(different.missing, 1u);
    EXPECT_TRUE(different.final);

    // An answer that runs on and on in little memory: a theta join that tries 4^16 pairs of
    // rows and keeps none, stopped at the time limit.
    settings.time = std::chrono::milliseconds(100);
    // S has 4 rows, so E has 16, F 256 and G 65536, and the theta join tries 65536 × 65536 = 4^16
    // pairs.
    std::string endless =
        "E = product(S, rename[T](S)); F = product(E, rename[U](E)); "
        "G = product(F, rename[V](F)); tetajoin[1 = 2](G, rename[W](G))";
    CheckReport slow = checkAnswerIsolated(model, data, endless, settings, limits);
    EXPECT_EQ(slow.verdict, Verdict::Error);
    // The 100 ms limit is written as 0.1 s.
    EXPECT_EQ(slow.message, "Ran longer than the time limit of 0.1 s!");
}

TEST(IsolatedCheck, ReportsSurviveTheirBytes) {
    CheckReport report;
    report.verdict = Verdict::Different;
    report.missing = 12;
    report.extra = 3;
    report.counterexampleRows = 4;
    report.minimal = true;
    report.message = "with: colons, 7:digits\nand lines";
    // The explicit length of 12 keeps the embedded NUL byte in details; together with the colons,
    // digits and newline of the message, the round trip must carry arbitrary bytes.
    report.details = std::string("a NUL \0 byte", 12);
    // Two records back to back; the second is a default report with no counterexample count.
    std::string bytes = encodeReport(report) + encodeReport(CheckReport());
    std::vector<CheckReport> back = decodeReports(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].verdict, Verdict::Different);
    EXPECT_EQ(back[0].missing, 12u);
    EXPECT_EQ(back[0].extra, 3u);
    EXPECT_EQ(back[0].counterexampleRows, std::optional<std::size_t>(4));
    EXPECT_TRUE(back[0].minimal);
    EXPECT_EQ(back[0].message, report.message);
    EXPECT_EQ(back[0].details, report.details);
    EXPECT_FALSE(back[1].counterexampleRows.has_value());
    // A record cut short, as from a child killed while writing, is left out.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // Every cut-short byte string decodes to at most the first whole record; a partial record
        // is never returned.
        std::vector<CheckReport> part = decodeReports(bytes.substr(0, cut));
        EXPECT_LE(part.size(), 1u) << cut;
    }
}

}  // namespace
}  // namespace relam::check
