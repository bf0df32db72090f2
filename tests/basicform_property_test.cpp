// The basic form of random programs (those of the differential tests, over tables some of whose
// values are NULL) gives the answer of the program as written: the same attribute names and
// types in the same order, the same rows in the same order, or the same report. Each trial is
// seeded; a failure prints its seed and program. RELAM_PROPERTY_TRIALS sets the number of
// trials (default 1000), RELAM_PROPERTY_SEED runs one.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "randomprograms.h"
#include "relam/expression/basicform.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/operators/nullvalue.h"
#include "trialseeds.h"

namespace relam {
namespace {

// What a program gave, spelled so that two outcomes compare exactly: NULL apart from every text.
std::string outcomeOf(const Program& program, Database& db) {
    std::ostringstream out;
    try {
        const Table t = evaluateProgram(program, db);
        out << t.schema() << "\n";
        for (int i = 0; i < t.getRowNumber(); ++i) {
            for (int c = 0; c < t.getColumnNumber(); ++c) {
                const Data& value = t.rowValues(i)[c];
                if (isNull(value)) {
                    out << "<NULL>";
                } else {
                    std::string text;
                    value.appendTo(text);
                    out << "'" << text << "'";
                }
                out << (c + 1 < t.getColumnNumber() ? "," : "\n");
            }
        }
    } catch (const Exception& e) {
        out << "error " << e.getSource() << ": " << e.getMessage();
    }
    return out.str();
}

// The table with about one value in five made NULL.
Table withNulls(const Table& t, std::mt19937& rng) {
    Table made(t.getName(), t.schema());
    std::vector<Data> row(static_cast<std::size_t>(t.getColumnNumber()));
    // A table is a set: a row that NULLs make equal to one before it is left out.
    std::set<std::vector<std::string>> kept;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        std::vector<std::string> shown;
        for (int c = 0; c < t.getColumnNumber(); ++c) {
            Data& value = row[static_cast<std::size_t>(c)];
            value = rng() % 5 == 0 ? Data() : t.rowValues(i)[c];
            std::string text = isNull(value) ? std::string() : "'";
            if (!isNull(value)) value.appendTo(text);
            shown.push_back(std::move(text));
        }
        if (kept.insert(std::move(shown)).second) made.addDistinctRow(row.data());
    }
    return made;
}

// The keywords of a program's statements (the rows' own keywords, aliases resolved).
std::set<Operation> operationsOf(const Program& program) {
    std::set<Operation> found;
    for (const Statement& statement : program.statements)
        for (const SyntaxNode& node : statement.nodes)
            if (node.command != nullptr) found.insert(node.command->operation);
    return found;
}

TEST(BasicFormProperty, RandomProgramsGiveTheAnswerOfTheProgramAsWritten) {
    // Each derived operator, counted where a trial's basic form has rewritten it away.
    std::map<Operation, int> rewrittenAway;
    std::size_t unparsed = 0;
    for (unsigned seed : test::trialSeeds()) {
        test::Generator generator(seed);
        std::vector<Table> tables = generator.tables();
        std::mt19937 rng(seed);
        if (seed % 2 == 0)
            for (Table& t : tables) t = withNulls(t, rng);
        const std::string text = generator.program(3).text;
        Program program;
        try {
            program = parseProgram(text);
        } catch (const Exception& e) {
            // A textbook operator inside a call's parenthesised operand is not always read yet
            // (rename[Q]((A) ⋈ (B))); such a program is left to the notation's own tests, as
            // long as it stays rare.
            ++unparsed;
            continue;
        }
        Database written;
        Database basic;
        for (const Table& t : tables) {
            written.addTable(t);
            basic.addTable(t);
        }
        const std::string want = outcomeOf(program, written);
        const Program rewritten = basicProgram(program, basic);
        const std::string got = outcomeOf(rewritten, basic);
        ASSERT_EQ(got, want) << "seed " << seed << "\n" << text;
        const std::set<Operation> before = operationsOf(program);
        const std::set<Operation> after = operationsOf(rewritten);
        for (Operation op : before)
            if (after.count(op) == 0) ++rewrittenAway[op];
    }
    EXPECT_LE(unparsed * 20, test::trialSeeds().size()) << unparsed << " programs did not parse";
    if (test::trialSeeds().size() < 1000) return;
    // The trials rewrote every derived operator somewhere, so the comparison above saw them.
    for (Operation op :
         {Operation::Join, Operation::SemiJoin, Operation::AntiJoin, Operation::Cut,
          Operation::Divide, Operation::LeftJoin, Operation::RightJoin, Operation::FullJoin})
        EXPECT_GT(rewrittenAway[op], 0) << "operation " << static_cast<int>(op);
}

}  // namespace
}  // namespace relam
