// Tables as bags (EvaluationRules::bags): every operator's multiplicities and the order of its
// rows, the loaders that keep repeated rows, and the set rules left as they were.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationrules.h"
#include "relam/expression/program.h"
#include "relam/files/csv.h"
#include "relam/files/textformat.h"
#include "relam/model/database.h"
#include "relam/operators/bags.h"
#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::Rows;
using test::rowsOf;

EvaluationRules bagRules() {
    EvaluationRules rules;
    rules.attributesByName = true;
    rules.bags = true;
    return rules;
}

// A table holding `rows` as given, repeats included (as a load under bags keeps them); "NULL"
// is NULL.
Table bag(const std::string& name, const std::vector<std::string>& entries, const Rows& rows) {
    ScopedEvaluationRules scope(bagRules());
    Table shape = test::makeTable(name, entries);
    Table::Loader loader(name, shape.schema());
    for (const std::vector<std::string>& values : rows) {
        std::vector<Data> row;
        for (const std::string& v : values) row.push_back(v == "NULL" ? Data() : Data(v));
        loader.append(row);
    }
    return loader.finish();
}

// R holds (1, x) three times, (2, y) and (3, z) once; S holds (1, x) once, (2, y) twice.
void addTables(Database& db) {
    db.addTable(bag("R", {"a string", "b string"},
                    {{"1", "x"}, {"1", "x"}, {"2", "y"}, {"1", "x"}, {"3", "z"}}));
    db.addTable(
        bag("S", {"a string", "b string"}, {{"2", "y"}, {"1", "x"}, {"2", "y"}, {"4", "w"}}));
    db.addTable(bag("U", {"a string", "c string"}, {{"1", "p"}, {"1", "p"}}));
    db.addTable(bag("V", {"a string", "c string"}, {{"1", "p"}, {"5", "q"}, {"5", "q"}}));
    db.addTable(bag("T", {"c string"}, {{"u"}, {"u"}}));
    db.addTable(
        bag("Q", {"a string", "b string"}, {{"1", "x"}, {"1", "x"}, {"1", "y"}, {"2", "x"}}));
    db.addTable(bag("D", {"b string"}, {{"x"}, {"y"}, {"x"}}));
    db.addTable(bag("N", {"a string", "b string"}, {{"NULL", "NULL"}}));
}

Rows evaluateUnderBags(const std::string& program) {
    ScopedEvaluationRules scope(bagRules());
    Database db;
    addTables(db);
    return rowsOf(evaluateProgram(parseProgram(program), db));
}

TEST(Bags, EveryOperatorKeepsTheCopiesSqlKeeps) {
    const Rows x3 = {{"1", "x"}, {"1", "x"}, {"1", "x"}};
    static const struct {
        const char* program;
        Rows rows;
    } kCases[] = {
        // m + n: R's rows, then S's.
        {"union[](R, S)",
         {{"1", "x"},
          {"1", "x"},
          {"2", "y"},
          {"1", "x"},
          {"3", "z"},
          {"2", "y"},
          {"1", "x"},
          {"2", "y"},
          {"4", "w"}}},
        // max(m - n, 0), the first copies in the left operand's order.
        {"minus[](R, S)", {{"1", "x"}, {"1", "x"}, {"3", "z"}}},
        {"minus[](S, R)", {{"2", "y"}, {"4", "w"}}},
        {"minus[](R, R)", {}},
        // min(m, n), the first copies in the left operand's order.
        {"cut[](R, S)", {{"1", "x"}, {"2", "y"}}},
        {"cut[](S, R)", {{"2", "y"}, {"1", "x"}}},
        {"cut[](R, R)", {{"1", "x"}, {"1", "x"}, {"2", "y"}, {"1", "x"}, {"3", "z"}}},
        {"project[a](R)", {{"1"}, {"1"}, {"2"}, {"1"}, {"3"}}},
        {"project[b, a](S)", {{"y", "2"}, {"x", "1"}, {"y", "2"}, {"w", "4"}}},
        {"select[a = '1'](R)", x3},
        {"delta[](R)", {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        {"delta[](project[a](S))", {{"2"}, {"1"}, {"4"}}},
        {"rename[P](select[a = '1'](R))", x3},
        {"sort[a desc](S)", {{"4", "w"}, {"2", "y"}, {"2", "y"}, {"1", "x"}}},
        {"limit[2](sort[a](S))", {{"1", "x"}, {"2", "y"}}},
        {"limit[4](R)", {{"1", "x"}, {"1", "x"}, {"2", "y"}, {"1", "x"}}},
        // m * n.
        {"product[](select[a = '2'](S), T)",
         {{"2", "y", "u"}, {"2", "y", "u"}, {"2", "y", "u"}, {"2", "y", "u"}}},
        {"join[](select[a = '1'](R), U)",
         {{"1", "x", "p"},
          {"1", "x", "p"},
          {"1", "x", "p"},
          {"1", "x", "p"},
          {"1", "x", "p"},
          {"1", "x", "p"}}},
        {"tetajoin[R.a = U.a](R, U)",
         {{"1", "x", "1", "p"},
          {"1", "x", "1", "p"},
          {"1", "x", "1", "p"},
          {"1", "x", "1", "p"},
          {"1", "x", "1", "p"},
          {"1", "x", "1", "p"}}},
        // A row of the left operand once for each of its copies, however many partners it has
        // (as SQL's EXISTS and NOT EXISTS give).
        {"halfjoin[](R, U)", x3},
        {"antijoin[](R, U)", {{"2", "y"}, {"3", "z"}}},
        {"rightsemijoin[](U, R)", x3},
        {"semijoin[R.a = U.a](R, U)", x3},
        {"antijoin[R.a = U.a](R, U)", {{"2", "y"}, {"3", "z"}}},
        // The joined rows, then each row without a partner as often as its operand holds it.
        {"leftjoin[](R, V)",
         {{"1", "x", "p"}, {"1", "x", "p"}, {"1", "x", "p"}, {"2", "y", ""}, {"3", "z", ""}}},
        {"rightjoin[](select[a = '1'](R), V)",
         {{"1", "x", "p"}, {"1", "x", "p"}, {"1", "x", "p"}, {"5", "", "q"}, {"5", "", "q"}}},
        {"fulljoin[R.a = V.a](select[a = '3'](R), select[a = '5'](V))",
         {{"3", "z", "", ""}, {"", "", "5", "q"}, {"", "", "5", "q"}}},
        // A group counts every copy; the groups themselves are one row each.
        {"group[a; count(*) -> n](R)", {{"1", "3"}, {"2", "1"}, {"3", "1"}}},
        {"group[; count(*) -> n](S)", {{"4"}}},
        // The quotient is that of the operands' sets: each combination once.
        {"divide[](Q, D)", {{"1"}}},
        // A row of NULLs repeats, and is subtracted, like any other.
        {"union[](N, N)", {{"", ""}, {"", ""}}},
        {"minus[](union[](N, N), N)", {{"", ""}}},
    };
    for (const auto& c : kCases) EXPECT_EQ(evaluateUnderBags(c.program), c.rows) << c.program;
}

TEST(Bags, WithoutBagsTablesAreSetsAsBefore) {
    // A CSV file's repeated rows are dropped, the first of each kept, in the file's order.
    std::istringstream in("a,b\n2,y\n1,x\n2,y\n");
    Table read = readCsv(in, "S", NullText(), CsvReading());
    EXPECT_EQ(rowsOf(read), (Rows{{"2", "y"}, {"1", "x"}}));
    // The operators are the set operators, and duplicate removal changes nothing.
    Table r =
        withoutRepeats(bag("R", {"a string", "b string"}, {{"1", "x"}, {"1", "x"}, {"2", "y"}}));
    EXPECT_EQ(rowsOf(uni(r, read)), (Rows{{"1", "x"}, {"2", "y"}}));
    EXPECT_EQ(rowsOf(minus(r, read)), Rows{});
    EXPECT_EQ(rowsOf(projection(r, "b")), (Rows{{"x"}, {"y"}}));
    EXPECT_EQ(rowsOf(distinct(read)), rowsOf(read));
}

TEST(Bags, FilesKeepTheirRepeatedRowsUnderBags) {
    ScopedEvaluationRules scope(bagRules());
    std::istringstream csv("a,b\n2,y\n1,x\n2,y\n,\n,\n");
    EXPECT_EQ(rowsOf(readCsv(csv, "S", NullText(), CsvReading())),
              (Rows{{"2", "y"}, {"1", "x"}, {"2", "y"}, {"", ""}, {"", ""}}));
    Database db;
    readInput(
        std::make_shared<const std::string>("delta[](R)\n\nR(a int)\n1\n1\n2\n\nS(a int)\n3\n3\n"),
        db);
    EXPECT_EQ(rowsOf(db.getTableNamed("R")), (Rows{{"1"}, {"1"}, {"2"}}));
    EXPECT_EQ(rowsOf(db.getTableNamed("S")), (Rows{{"3"}, {"3"}}));
}

TEST(Bags, AProductOfBagsTooLargeToHoldIsRefusedBeforeItIsBuilt) {
    // 50,000 copies of one row on each side: 2.5 billion pairs, more than a table can count.
    Rows many(50000, std::vector<std::string>{"1"});
    ScopedEvaluationRules scope(bagRules());
    Database db;
    db.addTable(bag("B", {"a string"}, many));
    db.addTable(bag("C", {"b string"}, many));
    EXPECT_EQ(db.getTableNamed("B").getRowNumber(), 50000);
    Exception e = test::raised([&] { evaluateProgram(parseProgram("product[](B, C)"), db); });
    EXPECT_EQ(e.getMessage(), "Out of memory!");
}

}  // namespace
}  // namespace relam
