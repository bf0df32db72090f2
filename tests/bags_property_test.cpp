// Bags against sets: for a random expression E over random tables that hold repeated rows,
// delta(E) under bags is E under sets over the tables' sets, rows and order alike. The
// expressions that count copies are left out, since there bags and sets answer differently on
// purpose: a difference (a row held more often on the left survives), a count, sum or average
// of a group, and limit (its k rows may be copies of one). RELAM_PROPERTY_TRIALS sets the
// number of expressions, RELAM_PROPERTY_SEED runs one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "evaluationrules.h"
#include "exception.h"
#include "randomprograms.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/operators/bags.h"
#include "tablemaker.h"
#include "trialseeds.h"

namespace relam {
namespace {

// The answer of `program` over `tables` under the rules in force: its schema and rows as the
// files show them, or its report.
std::string answer(const std::string& program, const std::vector<Table>& tables) {
    Database db;
    for (const Table& t : tables) db.addTable(t);
    try {
        Table value = evaluateProgram(parseProgram(program), db);
        std::string text = test::schemaOf(value) + "\n";
        for (const std::vector<std::string>& row : test::rowsOf(value)) {
            for (const std::string& v : row) text += "[" + v + "]";
            text += "\n";
        }
        return text;
    } catch (const Exception& e) {
        return "refused: " + e.getMessage();
    }
}

bool countsCopies(const std::string& text) {
    for (const char* piece : {"minus", "except", "−", "∖", "limit", "count(", "sum(", "avg("}) {
        if (text.find(piece) != std::string::npos) return true;
    }
    return false;
}

TEST(BagsProperty, DeltaOfABagIsTheAnswerOverSets) {
    int compared = 0;
    int withRepeats = 0;
    for (unsigned seed : test::trialSeeds()) {
        test::Generator generator(seed);
        const std::vector<Table> bags = generator.tables(true);
        const test::Expr e = generator.expr(3);
        if (countsCopies(e.text)) continue;
        std::vector<Table> sets;
        for (const Table& t : bags) sets.push_back(withoutRepeats(t));
        const std::string overSets = answer(e.text, sets);
        EvaluationRules rules = evaluationRules();
        rules.bags = true;
        ScopedEvaluationRules scope(rules);
        const std::string bagAnswer = answer(e.text, bags);
        const std::string overBags = answer("delta[](" + e.text + ")", bags);
        // A refusal names its place, which delta moves: refused either way is enough.
        const bool refused = overSets.rfind("refused: ", 0) == 0;
        if (refused) {
            EXPECT_EQ(overBags.rfind("refused: ", 0), 0u) << "seed " << seed << ": " << e.text;
            continue;
        }
        ASSERT_EQ(overBags, overSets) << "seed " << seed << ": " << e.text;
        ++compared;
        if (bagAnswer != overBags) ++withRepeats;
    }
    // Most expressions are compared, and in many the bag held repeats that delta removed (a
    // single seed proves neither).
    const int trials = static_cast<int>(test::trialSeeds().size());
    std::printf("compared %d of %d expressions, %d with repeats\n", compared, trials, withRepeats);
    if (trials < 100) return;
    EXPECT_GE(compared * 2, trials) << compared << " of " << trials;
    EXPECT_GE(withRepeats * 5, compared) << withRepeats << " of " << compared;
}

}  // namespace
}  // namespace relam
