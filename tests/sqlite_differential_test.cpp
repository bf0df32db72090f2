// Random programs over random tables kept in an SQLite file whose columns have SQLite's
// affinities (INTEGER, REAL, NUMERIC, TEXT): relam's evaluation of the tables it reads from the
// file, and the sqlite3 shell running the program's query (sourceQuery) on that same file, give
// the same rows; a sort gives the same order where it orders wholly. RELAM_PROPERTY_TRIALS
// sets the number of programs (default 400 when unset).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/sourcequery.h"
#include "exception.h"
#include "randomprograms.h"
#include "relam/expression/program.h"
#include "relam/files/sqlitesource.h"
#include "relam/model/database.h"
#include "relam/model/decimal.h"
#include "scratchfolder.h"
#include "sqliteshell.h"

namespace relam {
namespace {

// Declared types that make SQLite store numbers as numbers (and '007' as 7), which the query
// must read back as the texts relam read. R and U, and R, S and T with N, share attributes of
// one type, as the generated programs' joins and set operators need.
const std::map<std::string, std::vector<std::string>> kDeclared = {
    {"R", {"INTEGER", "TEXT"}}, {"U", {"INTEGER", "TEXT"}},
    {"S", {"TEXT", "NUMERIC"}}, {"T", {"TEXT"}},
    {"N", {"TEXT", "REAL"}},
};

std::string rowText(const Table& table, int i) {
    std::string line;
    for (int c = 0; c < table.getColumnNumber(); ++c) {
        const Data& value = table.rowValues(i)[c];
        line += (c > 0 ? "," : "") +
                (value.isText() ? test::quotedText(std::string(value.textValue())) : "NULL");
    }
    return line;
}

class SqliteDifferential : public ::testing::Test, protected test::ScratchFolder {
  protected:
    void SetUp() override { makeFolder("sqlite_differential_"); }
    void TearDown() override { removeFolder(); }
};

struct Trial {
    unsigned seed;
    std::string program;
    std::vector<std::string> rows;  // relam's, as the shell quotes them, in relam's order
    bool ordered;
    std::string query;
};

TEST_F(SqliteDifferential, RelamOverTheFileAndSqliteOnItGiveTheSameRows) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    unsigned programs = 400;
    if (const char* n = std::getenv("RELAM_PROPERTY_TRIALS"))
        programs = std::max(20u, static_cast<unsigned>(std::strtoul(n, nullptr, 10)) * 2 / 5);
    const unsigned perFile = 20;
    std::size_t compared = 0;
    std::size_t refused = 0;
    int failures = 0;
    for (unsigned set = 0; set * perFile < programs; ++set) {
        const std::string file = path("tables" + std::to_string(set) + ".db");
        std::string create;
        for (const Table& t : test::Generator(5000 + set).tables()) {
            const std::vector<std::string>& types = kDeclared.at(t.getName());
            create += "CREATE TABLE \"" + t.getName() + "\" (";
            for (int c = 0; c < t.getColumnNumber(); ++c)
                create += (c > 0 ? ", " : "") + t.schema().at(c).getSecond() + " " +
                          types[static_cast<std::size_t>(c)];
            create += ");";
            // The empty text stands for NULL, which an input table may now hold.
            for (int i = 0; i < t.getRowNumber(); ++i)
                create +=
                    "INSERT INTO \"" + t.getName() + "\" VALUES (" +
                    std::regex_replace(rowText(t, i), std::regex("(^|,)''(?=,|$)"), "$1NULL") +
                    ");";
        }
        sqlite3* made = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &made), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(made, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(made);
        sqlite3_close(made);

        auto source = std::make_shared<SqliteSource>(file);
        std::vector<Trial> trials;
        // relam's LIKE minds letter case, as standard SQL's does; SQLite's needs telling.
        std::string script = "PRAGMA case_sensitive_like = ON;\n";
        for (unsigned p = 0; p < perFile; ++p) {
            Trial trial{set * 1000 + p, "", {}, false, ""};
            test::Expr expr = test::Generator(trial.seed).program(3);
            trial.program = expr.text;
            Table result("", Attributes());
            try {
                Database db;
                db.addSource(source);
                Program program = parseProgram(expr.text);
                result = evaluateProgram(program, db);
                Database fresh;
                fresh.addSource(source);
                trial.query = cli::sourceQuery(program, fresh);
            } catch (const Exception&) {
                ++refused;
                continue;
            }
            for (int i = 0; i < result.getRowNumber(); ++i)
                trial.rows.push_back(rowText(result, i));
            // A sort of every attribute, each key all numbers or all texts, is one order.
            trial.ordered =
                !expr.sortKeys.empty() && expr.sortKeys.size() == expr.attributes.size();
            for (const std::string& key : expr.sortKeys) {
                const int at = result.schema().indexOf(key);
                std::set<bool> kinds;
                for (int i = 0; i < result.getRowNumber() && at >= 0; ++i)
                    kinds.insert(readDecimal(result.rowValues(i)[at].textValue()).has_value());
                trial.ordered = trial.ordered && at >= 0 && kinds.size() <= 1;
            }
            script += "SELECT 'trial " + std::to_string(trials.size()) + "' AS relam_marker;\n" +
                      trial.query;
            trials.push_back(trial);
        }
        auto [output, errors] = test::runSqlite(script, file);
        ASSERT_EQ(errors, "") << script;
        // Each trial's answer: a header line when there are rows, then the rows.
        std::map<std::size_t, std::vector<std::string>> answers;
        std::vector<std::string>* current = nullptr;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line == "'relam_marker'") {
                std::getline(in, line);
                current = &answers[std::stoul(line.substr(7))];
            } else if (current != nullptr) {
                current->push_back(line);
            }
        }
        for (std::size_t i = 0; i < trials.size(); ++i) {
            std::vector<std::string> got = answers[i];
            if (!got.empty()) got.erase(got.begin());
            std::vector<std::string> want = trials[i].rows;
            if (!trials[i].ordered) {
                std::sort(got.begin(), got.end());
                std::sort(want.begin(), want.end());
            }
            ++compared;
            if (got != want && ++failures <= 3) {
                std::ostringstream o;
                o << "seed " << trials[i].seed << ": " << trials[i].program << "\nrelam:\n";
                for (const std::string& r : trials[i].rows) o << "  " << r << "\n";
                o << "sqlite3:\n";
                for (const std::string& r : answers[i]) o << "  " << r << "\n";
                o << "SQL:\n" << trials[i].query;
                ADD_FAILURE() << o.str();
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(compared * 10, (compared + refused) * 6) << compared << " compared";
    std::printf("compared %zu programs, %zu refused by relam\n", compared, refused);
}

}  // namespace
}  // namespace relam
