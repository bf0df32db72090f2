// Random expressions over random small tables, evaluated by relam and, translated into SQL, by
// the sqlite3 shell: both must give the same rows (as sets; as multisets when the tables are
// bags) and, when there are rows, the same
// attribute names; a sort at the top must give the same order of its keys. Expressions are
// built with what their operands' schemas allow, so that most of them evaluate; one that relam
// refuses (a sum over a text, say) is only counted. A failure prints the seed, the
// expression, the tables and both answers. RELAM_PROPERTY_TRIALS sets the number of
// expressions (default 1000 times three), RELAM_PROPERTY_SEED runs one.
//
// The programs go to sqlite3 in batches, each batch one run of the shell, every program
// announced by a marker row and followed by DROP TABLEs, so that thousands of them take seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationrules.h"
#include "exception.h"
#include "randomprograms.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/decimal.h"
#include "relam/sql/sqltranslation.h"
#include "sqliteshell.h"

namespace relam {
namespace {

using test::Expr;
using test::Generator;
using test::quotedText;

// A row as the sqlite3 shell writes it in quote mode.
std::string quotedRow(const std::vector<std::string>& values, const std::vector<bool>& nulls) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ",";
        out += nulls[i] ? "NULL" : quotedText(values[i]);
    }
    return out;
}

// One trial: its expression, tables, relam's answer and the SQL, once built.
struct Trial {
    unsigned seed;
    std::string expression;
    std::vector<Table> tables;
    bool evaluated = false;
    std::string error;  // relam's report when it refused the expression
    std::vector<std::string> header;
    std::vector<std::string> rows;  // as sqlite3 writes them, in relam's order
    std::vector<std::string> sortKeys;
    std::vector<std::vector<bool>> keyIsNumber;  // per row, per key; for the order check
    std::string sql;
};

std::string describeTables(const std::vector<Table>& tables) {
    std::ostringstream o;
    for (const Table& t : tables) o << t.getName() << t;
    return o.str();
}

void evaluate(Trial& trial) {
    Database database;
    for (const Table& t : trial.tables) database.addTable(t);
    std::string translationError;
    Table result("", Attributes());
    try {
        Program program = parseProgram(trial.expression);
        try {
            trial.sql = translateToSql(program, database);
        } catch (const Exception& e) {
            translationError = e.getMessage();
        }
        result = evaluateProgram(program, database);
    } catch (const Exception& e) {
        trial.error = e.getMessage();
        if (std::getenv("RELAM_SQL_SHOW_REFUSED"))
            std::fprintf(stderr, "refused: %s\n", trial.error.c_str());
        return;
    }
    ASSERT_EQ(translationError, "")
        << "relam evaluates what was not translated: " << trial.expression << "\n"
        << describeTables(trial.tables);
    for (const Attribute& a : result.schema().entries())
        trial.header.push_back(quotedText(a.getSecond()));
    std::vector<int> keyPositions;
    for (const std::string& key : trial.sortKeys) {
        for (int p = 0; p < result.getColumnNumber(); ++p) {
            if (result.schema().at(p).getSecond() == key) {
                keyPositions.push_back(p);
                break;
            }
        }
    }
    // The generator knows the names of every result it sorts.
    ASSERT_EQ(keyPositions.size(), trial.sortKeys.size()) << trial.expression;
    for (int i = 0; i < result.getRowNumber(); ++i) {
        std::vector<std::string> values;
        std::vector<bool> nulls;
        for (int c = 0; c < result.getColumnNumber(); ++c) {
            const Data& v = result.rowValues(i)[c];
            values.emplace_back(v.textValue());
            nulls.push_back(!v.isText());
        }
        std::vector<bool> numbers;
        for (int p : keyPositions) numbers.push_back(readDecimal(values[p]).has_value());
        trial.keyIsNumber.push_back(numbers);
        trial.rows.push_back(quotedRow(values, nulls));
    }
    trial.evaluated = true;
}

const char* const kMarkerHeader = "'relam_marker'";

std::string withMarker(const Trial& trial, std::size_t index) {
    std::string script = "SELECT 'trial " + std::to_string(index) + "' AS relam_marker;\n";
    script += trial.sql;
    // The script stores the tables it reads as t1, t2, ..., at most one for each of the trial's.
    for (std::size_t t = 1; t <= trial.tables.size(); ++t)
        script += "DROP TABLE IF EXISTS t" + std::to_string(t) + ";\n";
    return script;
}

// The lines that each trial's query wrote, by the trial's index.
std::map<std::size_t, std::vector<std::string>> splitOutput(const std::string& output) {
    std::map<std::size_t, std::vector<std::string>> answers;
    std::istringstream in(output);
    std::string line;
    std::vector<std::string>* current = nullptr;
    while (std::getline(in, line)) {
        if (line == kMarkerHeader) {
            std::getline(in, line);
            std::size_t index = std::stoul(line.substr(7));
            current = &answers[index];
            continue;
        }
        if (current != nullptr) current->push_back(line);
    }
    return answers;
}

std::string compare(const Trial& trial, const std::vector<std::string>& lines) {
    std::vector<std::string> header;
    std::vector<std::string> rows = lines;
    if (!rows.empty()) {
        header.push_back(rows.front());
        rows.erase(rows.begin());
    }
    std::vector<std::string> expectedRows = trial.rows;
    std::vector<std::string> sortedRows = rows;
    std::sort(expectedRows.begin(), expectedRows.end());
    std::sort(sortedRows.begin(), sortedRows.end());
    std::string relamHeader;
    for (std::size_t i = 0; i < trial.header.size(); ++i)
        relamHeader += (i > 0 ? "," : "") + trial.header[i];
    bool same = expectedRows == sortedRows && (rows.empty() || header.front() == relamHeader);
    if (same && !trial.sortKeys.empty()) {
        bool uniform = true;
        for (std::size_t k = 0; k < trial.sortKeys.size() && !trial.keyIsNumber.empty(); ++k) {
            for (const auto& row : trial.keyIsNumber)
                uniform = uniform && row[k] == trial.keyIsNumber.front()[k];
        }
        // relam's order is a total one where each key's values are all numbers or all texts;
        // with every attribute a key, no two rows tie, so the rows must come in one order.
        if (uniform && trial.sortKeys.size() == trial.header.size()) same = trial.rows == rows;
    }
    if (same) return "";
    std::ostringstream o;
    o << "seed " << trial.seed << "\nexpression: " << trial.expression << "\ntables:\n"
      << describeTables(trial.tables) << "relam: " << relamHeader << "\n";
    for (const std::string& r : trial.rows) o << "  " << r << "\n";
    o << "sqlite3:" << (header.empty() ? "" : " " + header.front()) << "\n";
    for (const std::string& r : rows) o << "  " << r << "\n";
    o << "SQL:\n" << trial.sql;
    return o.str();
}

// Runs the trials, with tables that are bags when `bags` (evaluated and translated under bags,
// their rows compared as multisets), and checks that they agree and cover every operator.
void runTrials(bool bags) {
    EvaluationRules rules = evaluationRules();
    rules.bags = bags;
    ScopedEvaluationRules scope(rules);
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    std::vector<unsigned> seeds;
    if (const char* one = std::getenv("RELAM_PROPERTY_SEED")) {
        seeds.push_back(static_cast<unsigned>(std::strtoul(one, nullptr, 10)));
    } else {
        unsigned trials = 3000;
        if (const char* n = std::getenv("RELAM_PROPERTY_TRIALS"))
            trials = 3 * static_cast<unsigned>(std::strtoul(n, nullptr, 10));
        for (unsigned s = 1; s <= trials; ++s) seeds.push_back(s);
    }
    std::vector<Trial> trials;
    for (unsigned seed : seeds) {
        Generator generator(seed);
        Trial trial;
        trial.seed = seed;
        trial.tables = generator.tables(bags);
        Expr e = generator.program(3);
        trial.expression = e.text;
        trial.sortKeys = e.sortKeys;
        evaluate(trial);
        if (::testing::Test::HasFatalFailure()) return;
        trials.push_back(std::move(trial));
    }
    constexpr std::size_t kBatch = 250;
    std::size_t compared = 0;
    std::size_t failures = 0;
    for (std::size_t start = 0; start < trials.size(); start += kBatch) {
        // relam's LIKE minds letter case, as standard SQL's does; SQLite's needs telling.
        std::string script = "PRAGMA case_sensitive_like = ON;\n";
        std::vector<std::size_t> members;
        for (std::size_t i = start; i < std::min(start + kBatch, trials.size()); ++i) {
            if (!trials[i].evaluated) continue;
            script += withMarker(trials[i], i);
            members.push_back(i);
        }
        auto [output, errors] = test::runSqlite(script);
        if (!errors.empty()) {
            // Find the trial that sqlite3 refused, one by one.
            for (std::size_t i : members) {
                auto [alone, error] = test::runSqlite(withMarker(trials[i], i));
                ASSERT_EQ(error, "") << "seed " << trials[i].seed << "\n"
                                     << trials[i].expression << "\n"
                                     << trials[i].sql;
            }
            FAIL() << "sqlite3 reported " << errors;
        }
        std::map<std::size_t, std::vector<std::string>> answers = splitOutput(output);
        for (std::size_t i : members) {
            ASSERT_TRUE(answers.count(i) > 0) << "no answer for seed " << trials[i].seed;
            std::string difference = compare(trials[i], answers[i]);
            ++compared;
            if (!difference.empty() && ++failures <= 3) ADD_FAILURE() << difference;
        }
    }
    EXPECT_EQ(failures, 0u);
    // Every operator and aggregate, and an assignment, met in some compared trial.
    const std::vector<std::string> kCovered = {
        "select[", "project[", "rename[P]", " -> ", "sort[", "union[", "minus[", "cut[", "divide[",
        "join[", "halfjoin[", "antijoin[", "leftjoin[", "rightjoin[", "fulljoin[", "product[",
        "tetajoin[", "group[", "count(*)", "count(n)", "sum(n)", "avg(n)", "min(n)", "max(n)",
        "X = ", "R = ", " desc",
        // The textbook notation, which the generator writes a third of the operators in.
        "σ", "π", "ρ", "γ", "τ", "∪", "−", "∩", "÷", ") ⋈ (", "⋈_{", "⋉", "▷", "⟕", "⟖", "⟗", "×"};
    // The joins with a condition (over the renamed operands P and Q), limit and delta.
    const std::vector<std::string> kCoveredAlso = {
        "semijoin[P", "rightsemijoin[P", "rightsemijoin[]", "antijoin[P", "leftjoin[P",
        "rightjoin[P", "fulljoin[P", "limit[", "delta[",
        // The notation's words for the operators.
        ") natural join (", ") intersect (", ") inner join "};
    std::vector<std::string> covered = kCovered;
    covered.insert(covered.end(), kCoveredAlso.begin(), kCoveredAlso.end());
    for (const std::string& piece : covered) {
        bool met = false;
        for (const Trial& trial : trials)
            met = met || (trial.evaluated && trial.expression.find(piece) != std::string::npos);
        EXPECT_TRUE(met) << "no compared trial has " << piece;
    }
    // Most trials must get as far as a comparison, or the test checks little.
    EXPECT_GE(compared * 10, trials.size() * 6) << compared << " of " << trials.size();
    // Over bags, many answers must hold a row more than once, or the ALL forms go unchecked.
    std::size_t repeating = 0;
    for (const Trial& trial : trials) {
        std::vector<std::string> rows = trial.rows;
        std::sort(rows.begin(), rows.end());
        if (std::adjacent_find(rows.begin(), rows.end()) != rows.end()) ++repeating;
    }
    if (bags) {
        EXPECT_GE(repeating * 5, compared) << repeating << " of " << compared;
    } else {
        EXPECT_EQ(repeating, 0u) << "a set answer holds a row twice";
    }
    std::printf("compared %zu of %zu expressions%s, %zu with a repeated row\n", compared,
                trials.size(), bags ? " over bags" : "", repeating);
}

TEST(SqlDifferential, RelamAndSqliteGiveTheSameRows) {
    runTrials(false);
}

// The same under bags: the rows compared as multisets (each row as often as it comes), so that
// UNION ALL, the numbered EXCEPT ALL and INTERSECT ALL, the projections without DISTINCT and
// DISTINCT for delta are checked against sqlite3; a sort on every attribute in the same order.
TEST(SqlDifferential, RelamAndSqliteGiveTheSameBagsOfRows) {
    runTrials(true);
}

}  // namespace
}  // namespace relam
