// Random expressions over random small tables, evaluated by relam and, translated into SQL, by
// the sqlite3 shell: both must give the same rows (as sets) and, when there are rows, the same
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

#include "exception.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/decimal.h"
#include "relam/sql/sqltranslation.h"
#include "sqliteshell.h"
#include "tablemaker.h"

namespace relam {
namespace {

// The tables: R and U share their schema, S meets R on b, T shares nothing, N holds numbers
// only (k groups them).
struct TableShape {
    std::string name;
    std::vector<std::string> attributes;
    bool numbers;
};
const std::vector<TableShape> kTables = {
    {"R", {"a", "b"}, false}, {"S", {"b", "c"}, false}, {"T", {"d"}, false},
    {"U", {"a", "b"}, false}, {"N", {"k", "n"}, true},
};

// Texts that quote, compare as bytes, look like numbers and mix both; numbers of one spelling
// each, so that no two spellings of a number meet in a min, a max or a sort.
const std::vector<std::string> kTexts = {
    "x", "y", "Ab", "a b", "it's", "", "1a", "10", "9", "-3", "2.5", "\xc3\xa9t\xc3\xa9", "x\"y",
    // Near misses of a number, and numbers written unusually.
    "+", "-", ".", "+.", "1.2.3", "1-2", " 4", "+.5", "5.", "--1"};
const std::vector<std::string> kNumbers = {"0", "1", "2", "10", "-3", "2.5", "-0.25", "7", "1.5"};

std::string quotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// A row as the sqlite3 shell writes it in quote mode.
std::string quotedRow(const std::vector<std::string>& values, const std::vector<bool>& nulls) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ",";
        out += nulls[i] ? "NULL" : quotedText(values[i]);
    }
    return out;
}

// An expression with the attributes of its value, in order.
struct Expr {
    std::string text;
    std::vector<std::string> attributes;
    std::vector<std::string> sortKeys;  // at the top, for the order check
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    std::vector<Table> tables() {
        std::vector<Table> made;
        for (const TableShape& shape : kTables) {
            std::vector<std::string> entries;
            for (const std::string& a : shape.attributes) entries.push_back(a + " t");
            test::Rows rows;
            int count = chance(15) ? 0 : 1 + below(6);
            for (int i = 0; i < count; ++i) {
                std::vector<std::string> row;
                for (std::size_t c = 0; c < shape.attributes.size(); ++c) {
                    if (shape.numbers && c == 0)
                        row.push_back(pick(std::vector<std::string>{"g", "h"}));
                    else
                        row.push_back(pick(shape.numbers ? kNumbers : kTexts));
                }
                rows.push_back(row);
                // Repeated rows, which every table drops.
                if (chance(20)) rows.push_back(row);
            }
            made.push_back(test::makeTable(shape.name, entries, rows));
        }
        return made;
    }

    Expr expr(int depth) {
        if (depth <= 0 || chance(25)) return leaf();
        int kind = below(14);
        switch (kind) {
            case 0:
            case 1:
                return select(expr(depth - 1));
            case 2:
                return project(expr(depth - 1));
            case 3:
                return setOperation(depth);
            case 4:
                return naturalJoin(depth, "join");
            case 5:
                return naturalJoin(depth, "halfjoin");
            case 6:
                return qualified(depth, "product");
            case 7:
                return qualified(depth, "tetajoin");
            case 8:
                return division(depth);
            case 9:
                return naturalJoin(depth, "antijoin");
            case 10:
                return naturalJoin(
                    depth, pick(std::vector<std::string>{"leftjoin", "rightjoin", "fulljoin"}));
            case 11:
                return group(depth);
            case 12:
                return renameAttributes(expr(depth - 1));
            default:
                return project(expr(depth - 1), true);
        }
    }

    // A program: perhaps an assignment first (to a new name, or to R, which it then hides),
    // then an expression, perhaps sorted.
    Expr program(int depth) {
        std::string prefix;
        if (chance(15)) {
            Expr r{"R", {"a", "b"}, {}};
            prefix = "R = " + select(r).text + ";\n";
        } else if (chance(25)) {
            Expr first = expr(depth - 1);
            prefix = "X = " + first.text + "; -- a step\n";
            assigned.push_back({"X", first.attributes, false});
        }
        Expr e = expr(depth);
        if (chance(25)) {
            e = sort(e);
            // A projection that keeps the sort's attributes keeps its order.
            if (chance(30) && e.attributes.size() > 1) {
                std::vector<std::string> reversed(e.attributes.rbegin(), e.attributes.rend());
                std::string list;
                for (const std::string& a : reversed) list += (list.empty() ? "" : ", ") + a;
                e = {"project[" + list + "](" + e.text + ")", reversed, e.sortKeys};
            }
        }
        e.text = prefix + e.text;
        return e;
    }

  private:
    Expr leaf() {
        const TableShape& shape =
            !assigned.empty() && chance(40) ? assigned.front() : pick(kTables);
        return {shape.name, shape.attributes, {}};
    }

    std::string operand(const Expr& e) {
        if (chance(60)) return pick(e.attributes);
        if (chance(50)) return pick(kNumbers);
        // A quoted text of the condition language has no escape for "'".
        std::string text = pick(kTexts);
        return text.find('\'') == std::string::npos ? quotedText(text) : "'x'";
    }

    std::string condition(const Expr& e, int depth) {
        if (depth > 0 && chance(30)) {
            std::string word = chance(50) ? " and " : " or ";
            return "(" + condition(e, depth - 1) + word + condition(e, depth - 1) + ")";
        }
        if (depth > 0 && chance(10)) return "not " + condition(e, depth - 1);
        static const std::vector<std::string> kRelations = {"=", "!=", "<>", "<", "<=", ">", ">="};
        return pick(e.attributes) + " " + pick(kRelations) + " " + operand(e);
    }

    Expr select(Expr e) {
        return {"select[" + condition(e, 2) + "](" + e.text + ")", e.attributes, {}};
    }

    Expr project(Expr e, bool anyOrder = false) {
        std::vector<std::string> kept;
        for (const std::string& a : e.attributes) {
            if (chance(60)) kept.push_back(a);
        }
        if (kept.empty()) kept.push_back(pick(e.attributes));
        if (anyOrder) std::shuffle(kept.begin(), kept.end(), rng);
        std::string list;
        for (const std::string& a : kept) list += (list.empty() ? "" : ", ") + a;
        return {"project[" + list + "](" + e.text + ")", kept, {}};
    }

    // Two operands of R's schema, or of one attribute of it projected alike.
    Expr setOperation(int depth) {
        static const std::vector<std::string> kWords = {"union", "minus", "cut"};
        std::string word = pick(kWords);
        Expr left = sameSchema(depth - 1);
        Expr right = sameSchema(depth - 1);
        if (chance(30)) {
            std::string a = pick(left.attributes);
            left = {"project[" + a + "](" + left.text + ")", {a}, {}};
            right = {"project[" + a + "](" + right.text + ")", {a}, {}};
        }
        return {word + "[](" + left.text + ", " + right.text + ")", left.attributes, {}};
    }

    Expr sameSchema(int depth) {
        Expr e{chance(50) ? "R" : "U", {"a", "b"}, {}};
        if (depth > 0 && chance(50)) e = select(e);
        if (depth > 0 && chance(20)) e = setOperation(depth - 1);
        return e;
    }

    Expr naturalJoin(int depth, const std::string& word) {
        Expr left = expr(depth - 1);
        Expr right = expr(depth - 1);
        std::vector<std::string> attributes = left.attributes;
        bool common = false;
        for (const std::string& a : right.attributes) {
            if (std::find(left.attributes.begin(), left.attributes.end(), a) !=
                left.attributes.end()) {
                common = true;
            } else if (word != "halfjoin" && word != "antijoin") {
                attributes.push_back(a);
            }
        }
        // Without common attributes the operands' names qualify the attributes: name them.
        if (!common) {
            left = renamed(left, "P");
            right = renamed(right, "Q");
            attributes.clear();
            for (const std::string& a : left.attributes) attributes.push_back(a);
            if (word != "halfjoin" && word != "antijoin") {
                for (const std::string& a : right.attributes) attributes.push_back(a);
            }
            if (word == "join" || word == "halfjoin") {
                // The product's names; a semi-join keeps the left ones, qualified.
                attributes.clear();
                for (const std::string& a : left.attributes) attributes.push_back("P." + a);
                if (word == "join") {
                    for (const std::string& a : right.attributes) attributes.push_back("Q." + a);
                }
            }
        }
        return {word + "[](" + left.text + ", " + right.text + ")", attributes, {}};
    }

    Expr renamed(const Expr& e, const std::string& name) {
        return {"rename[" + name + "](" + e.text + ")", e.attributes, {}};
    }

    Expr qualified(int depth, const std::string& word) {
        Expr left = renamed(expr(depth - 1), "P");
        Expr right = renamed(expr(depth - 1), "Q");
        Expr product{"", {}, {}};
        for (const std::string& a : left.attributes) product.attributes.push_back("P." + a);
        for (const std::string& a : right.attributes) product.attributes.push_back("Q." + a);
        std::string parameter = word == "tetajoin" ? condition(product, 2) : "";
        product.text = word + "[" + parameter + "](" + left.text + ", " + right.text + ")";
        return product;
    }

    Expr division(int depth) {
        // R / project[b](S or R), and the like: the dividend has what the divisor has, and more.
        Expr dividend = chance(50) ? Expr{"R", {"a", "b"}, {}} : Expr{"S", {"b", "c"}, {}};
        if (depth > 1 && chance(40)) dividend = select(dividend);
        std::string shared = dividend.attributes[static_cast<std::size_t>(chance(50) ? 1 : 0)];
        std::string source = chance(50) ? "R" : chance(50) ? "S" : "U";
        if (std::string("RU").find(source) != std::string::npos && shared == "c") source = "S";
        if (source == "S" && shared == "a") source = "R";
        Expr divisor{"project[" + shared + "](" + source + ")", {shared}, {}};
        if (chance(40)) divisor = select(divisor);
        std::vector<std::string> quotient;
        for (const std::string& a : dividend.attributes) {
            if (a != shared) quotient.push_back(a);
        }
        return {"divide[](" + dividend.text + ", " + divisor.text + ")", quotient, {}};
    }

    Expr group(int depth) {
        // Over N, perhaps after an outer join that pads n with NULL.
        Expr source{"N", {"k", "n"}, {}};
        if (depth > 1 && chance(40)) {
            Expr other{"rename[d -> k](T)", {"k"}, {}};
            source = {pick(std::vector<std::string>{"leftjoin", "rightjoin", "fulljoin"}) + "[](" +
                          other.text + ", N)",
                      {"k", "n"},
                      {}};
        }
        if (chance(30)) source = select(source);
        std::vector<std::string> keys;
        if (chance(70)) keys.push_back("k");
        static const std::vector<std::string> kAggregates = {"count(*)", "count(n)", "sum(n)",
                                                             "avg(n)",   "min(n)",   "max(n)"};
        std::vector<std::string> attributes = keys;
        std::string list;
        int count = 1 + below(3);
        for (int i = 0; i < count; ++i) {
            std::string name = "v" + std::to_string(i);
            list += (i > 0 ? ", " : "") + pick(kAggregates) + " -> " + name;
            attributes.push_back(name);
        }
        std::string parameter = (keys.empty() ? "" : "k") + std::string("; ") + list;
        return {"group[" + parameter + "](" + source.text + ")", attributes, {}};
    }

    Expr renameAttributes(Expr e) {
        std::string from = pick(e.attributes);
        std::string to = from + "2";
        if (std::find(e.attributes.begin(), e.attributes.end(), to) != e.attributes.end()) return e;
        for (std::string& a : e.attributes) {
            if (a == from) a = to;
        }
        return {"rename[" + from + " -> " + to + "](" + e.text + ")", e.attributes, {}};
    }

    Expr sort(Expr e) {
        std::vector<std::string> keys;
        std::string list;
        for (const std::string& a : e.attributes) {
            if (!keys.empty() && !chance(40)) continue;
            keys.push_back(a);
            list += (list.empty() ? "" : ", ") + a + (chance(50) ? " desc" : "");
        }
        return {"sort[" + list + "](" + e.text + ")", e.attributes, keys};
    }

    std::mt19937 rng;
    std::vector<TableShape> assigned;
};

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

TEST(SqlDifferential, RelamAndSqliteGiveTheSameRows) {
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
        trial.tables = generator.tables();
        Expr e = generator.program(3);
        trial.expression = e.text;
        trial.sortKeys = e.sortKeys;
        evaluate(trial);
        if (HasFatalFailure()) return;
        trials.push_back(std::move(trial));
    }
    constexpr std::size_t kBatch = 250;
    std::size_t compared = 0;
    std::size_t failures = 0;
    for (std::size_t start = 0; start < trials.size(); start += kBatch) {
        std::string script;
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
        "select[",   "project[", "rename[P]", " -> ",      "sort[",     "union[",    "minus[",
        "cut[",      "divide[",  "join[",     "halfjoin[", "antijoin[", "leftjoin[", "rightjoin[",
        "fulljoin[", "product[", "tetajoin[", "group[",    "count(*)",  "count(n)",  "sum(n)",
        "avg(n)",    "min(n)",   "max(n)",    "X = ",      "R = ",      " desc"};
    for (const std::string& piece : kCovered) {
        bool met = false;
        for (const Trial& trial : trials)
            met = met || (trial.evaluated && trial.expression.find(piece) != std::string::npos);
        EXPECT_TRUE(met) << "no compared trial has " << piece;
    }
    // Most trials must get as far as a comparison, or the test checks little.
    EXPECT_GE(compared * 10, trials.size() * 6) << compared << " of " << trials.size();
    std::printf("compared %zu of %zu expressions\n", compared, trials.size());
}

}  // namespace
}  // namespace relam
