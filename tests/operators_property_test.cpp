// Every operator against its plain version (plainoperators.h) on many small random tables: the
// same name, schema, rows in the same order, or the same error. Each trial has its own seed; a
// failure prints the seed, the flag, the parameter and the tables. RELAM_PROPERTY_TRIALS sets
// the number of trials per operator (default 1000), RELAM_PROPERTY_SEED runs one seed only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "plainoperators.h"
#include "relam/model/decimal.h"
#include "relam/operators/condition.h"
#include "relam/operators/tableaction.h"
#include "trialseeds.h"

namespace relam {
namespace {

using plain::Entry;
using plain::Outcome;
using plain::PlainTable;
using plain::Values;

using test::trialSeeds;

// Values that matter to the operators: numbers that are equal as numbers but not as texts,
// texts with blanks, the empty text, and NULL (plain::kNotText), so that every operator meets a
// NULL in every position. Each trial draws from a few of them, so rows often meet.
const char* const kValues[] = {"1", "2", "10", "1.0", "-1",           "x",
                               "y", "",  " x", "x y", plain::kNotText};
// Attribute names, among them one that holds a comma, one that holds a blank and one that looks
// like a qualified name; types that make equal names differ.
const char* const kNames[] = {"a", "b", "c", "d", "a", "b", "c", "b,c", " a", "R.a"};
const char* const kTypes[] = {"int", "string"};
const char* const kTableNames[] = {"R", "S", "T"};

class Generator {
  public:
    // Values come from at most `max_values` of kValues, chosen for the trial.
    explicit Generator(unsigned seed, int max_values = 5) : rng(seed) {
        std::vector<std::string> all(std::begin(kValues), std::end(kValues));
        std::shuffle(all.begin(), all.end(), rng);
        alphabet.assign(all.begin(), all.begin() + uniform(1, max_values));
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[uniform(0, static_cast<int>(N) - 1)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
    }

    Entry entry() { return {pick(kTypes), pick(kNames)}; }

    // Up to four entries, distinct unless the trial allows repeats; now and then none at all.
    std::vector<Entry> schema() {
        std::vector<Entry> s;
        if (chance(4)) return s;
        int width = uniform(1, 4);
        bool repeats = chance(10);
        while (static_cast<int>(s.size()) < width) {
            std::string name = pick(kNames);
            Entry e = chance(80) ? Entry{plainType(name), name} : entry();
            if (repeats && !s.empty() && chance(40)) {
                e = pick(s);
            } else if (std::find(s.begin(), s.end(), e) != s.end()) {
                continue;
            }
            s.push_back(e);
        }
        return s;
    }

    // A second schema related to the first as operators meet them: the same, reordered, a part
    // of it with perhaps an entry of its own, or a fresh one.
    std::vector<Entry> relatedSchema(const std::vector<Entry>& s) {
        int way = uniform(1, 100);
        if (way <= 40) return s;
        std::vector<Entry> r = s;
        if (way <= 50) {
            std::shuffle(r.begin(), r.end(), rng);
            return r;
        }
        if (way <= 80) {
            std::shuffle(r.begin(), r.end(), rng);
            r.resize(static_cast<std::size_t>(uniform(0, static_cast<int>(r.size()))));
            if (chance(30)) r.push_back(entry());
            return r;
        }
        return schema();
    }

    std::vector<Values> rows(std::size_t width, int most = 8) {
        std::vector<Values> r;
        int count = chance(12) ? 0 : uniform(1, most);
        for (int i = 0; i < count; ++i) {
            Values v;
            for (std::size_t c = 0; c < width; ++c) v.push_back(pick(alphabet));
            r.push_back(v);
            // Repeated rows, which the table drops.
            if (chance(10)) r.push_back(v);
        }
        return r;
    }

    std::string tableName() { return pick(kTableNames); }

    // Names for a projection: mostly the schema's own in its order, sometimes out of order,
    // repeated, unknown or empty.
    std::vector<std::string> projectionNames(const std::vector<Entry>& s) {
        std::vector<std::string> names;
        for (const Entry& e : s) {
            if (chance(60)) names.push_back(e.second);
        }
        if (chance(15)) std::shuffle(names.begin(), names.end(), rng);
        if (chance(10) && !names.empty()) names.push_back(names.front());
        if (chance(10))
            names.insert(names.begin() + uniform(0, static_cast<int>(names.size())), pick(kNames));
        return names;
    }

    std::string condition(const std::vector<Entry>& s);

    std::mt19937 rng;
    std::vector<std::string> alphabet;

  private:
    // Most names keep one type, so that equal names usually make common attributes.
    static const char* plainType(const std::string& name) {
        return name == "b" || name == "d" ? "string" : "int";
    }

    std::string blank() {
        int way = uniform(1, 10);
        return way <= 7 ? " " : (way <= 9 ? "  " : "\t");
    }
    std::string operand(const std::vector<std::string>& words);
    std::string condition(const std::vector<std::string>& words, int depth);
};

std::string Generator::operand(const std::vector<std::string>& words) {
    int way = uniform(1, 100);
    if (way <= 45 && !words.empty()) return pick(words);
    if (way <= 50) return "zz";  // no attribute has this name
    if (way <= 80) return "'" + pick(alphabet) + "'";
    static const char* const kNumbers[] = {"1", "2", "10", "1.0", "-1", ".5", "01", "+2."};
    return pick(kNumbers);
}

std::string Generator::condition(const std::vector<std::string>& words, int depth) {
    // Each draw in a statement of its own: the order in which operands of "+" are evaluated is
    // unspecified, and a seed must give the same condition whatever the compiler.
    int way = depth >= 3 ? 100 : uniform(1, 100);
    if (way <= 30) {
        std::string left = condition(words, depth + 1);
        std::string before = blank();
        std::string after = blank();
        std::string right = condition(words, depth + 1);
        return left + before + (way <= 15 ? "and" : "or") + after + right;
    }
    if (way <= 40) {
        std::string after = blank();
        return "not" + after + condition(words, depth + 1);
    }
    if (way <= 50) return "(" + condition(words, depth + 1) + ")";
    if (way <= 58) {
        std::string left = operand(words);
        return left + blank() +
               (chance(50) ? "is" + blank() + "null" : "is not" + blank() + "null");
    }
    static const char* const kRelations[] = {"=", "!=", "<>", "<", "<=", ">", ">="};
    std::string left = operand(words);
    std::string around = chance(80) ? blank() : "";
    std::string relation = pick(kRelations);
    std::string right = operand(words);
    return left + around + relation + around + right;
}

// A random condition over the schema's names; one in five has a character dropped or added, so
// that the language's errors are met too.
std::string Generator::condition(const std::vector<Entry>& s) {
    if (chance(8)) return "";
    std::vector<std::string> words;
    for (const Entry& e : s) {
        const std::string& n = e.second;
        if (n.find_first_of(" '()=!<>") == std::string::npos) words.push_back(n);
    }
    std::string text = condition(words, 0);
    if (chance(20)) {
        std::size_t at = static_cast<std::size_t>(uniform(0, static_cast<int>(text.size()) - 1));
        if (chance(50)) {
            text.erase(at, 1);
        } else {
            static const char* const kNoise[] = {"(",  ")", "'",  "=",   "<",    "!",   " ",
                                                 "==", "≠", "∧ ", "OR ", "and ", "not "};
            text.insert(at, pick(kNoise));
        }
    }
    return text;
}

// One operand of a trial: its table and the plain copy the reference works on.
struct Operand {
    Table table;
    PlainTable plain;
};

Operand makeOperand(Generator& g, const std::vector<Entry>& schema, int most_rows = 8) {
    std::string name = g.tableName();
    std::vector<Values> rows = g.rows(schema.size(), most_rows);
    PlainTable p{name, schema, {}};
    for (const Values& r : rows) p.add(r);
    return {plain::tableOf(name, schema, rows), p};
}

std::string describeTrial(const char* op, unsigned seed, bool l, const std::string& parameter,
                          const std::vector<const Operand*>& operands) {
    std::ostringstream o;
    o << op << ", seed " << seed << ", flag " << (l ? "true" : "false") << ", parameter ["
      << parameter << "]\n";
    for (const Operand* x : operands) o << plain::describe(x->plain);
    return o.str();
}

// Whether relam reads `condition` with a computed value ("ot -1 is null" is "ot - 1 is null"),
// where the plain reading knows only attributes and constants: a dropped character makes such
// texts of the comparisons generated. A side written as one run that names an attribute of
// `schema` ("b-c") is that attribute, which the plain reading knows too. Values are tested on
// their own and against SQLite.
bool computesValues(const std::string& condition, const std::vector<Entry>& schema) {
    // A word of the plain reading that holds an operator ("-", "+", "a*") and is neither a
    // signed number nor a name of the schema is a value's operator to relam ("= + 2." is SQL's
    // unary plus), where the plain reading takes it for a name or refuses the text.
    auto isName = [&schema](const std::string& word) {
        return std::any_of(schema.begin(), schema.end(),
                           [&](const Entry& e) { return e.second == word; });
    };
    bool quoted = false;
    std::string word;
    for (std::size_t k = 0; k <= condition.size(); ++k) {
        const char c = k < condition.size() ? condition[k] : ' ';
        if (c == '\'') quoted = !quoted;
        if (!quoted && std::string(" \t'()=!<>").find(c) == std::string::npos) {
            word += c;
            continue;
        }
        if (word.find_first_of("+-*/%|") != std::string::npos && !readDecimal(word) &&
            !isName(word))
            return true;
        word.clear();
    }
    ConditionTree tree;
    try {
        tree = readCondition(condition);
    } catch (const Exception&) {
        return false;
    }
    for (const ConditionTree::Comparison& c : tree.comparisons) {
        for (const ConditionTree::Operand* side : {&c.left, &c.right}) {
            if (!side->value) continue;
            const bool named = std::any_of(schema.begin(), schema.end(), [&](const Entry& e) {
                return !side->run.empty() && e.second == side->run;
            });
            if (!named) return true;
        }
    }
    return false;
}

// Compares what the operator gives with what its plain version gives, and checks that the
// operands are unchanged afterwards. Returns false on the first difference.
bool agree(const char* op, unsigned seed, bool l, const std::string& parameter,
           const std::vector<const Operand*>& operands, const std::function<Table()>& actual,
           const std::function<PlainTable()>& expected) {
    Outcome got = plain::outcomeOfOperator(actual);
    Outcome want = plain::outcomeOfReference(expected);
    if (!(got == want)) {
        ADD_FAILURE() << describeTrial(op, seed, l, parameter, operands) << " expected:\n"
                      << plain::describe(want) << " got:\n"
                      << plain::describe(got);
        return false;
    }
    for (const Operand* x : operands) {
        if (!(plain::plainOf(x->table) == x->plain)) {
            ADD_FAILURE() << describeTrial(op, seed, l, parameter, operands)
                          << " an operand changed:\n"
                          << plain::describe(plain::plainOf(x->table));
            return false;
        }
    }
    return true;
}

// The tables built from the generated rows hold what the plain sets hold.
TEST(OperatorsProperty, TablesKeepTheirRowsAsASet) {
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        Operand t = makeOperand(g, g.schema());
        ASSERT_EQ(plain::describe(plain::plainOf(t.table)), plain::describe(t.plain))
            << "seed " << seed;
    }
}

// The operators on one table with a text: projection, pro, select, rename.
TEST(OperatorsProperty, OneTableOperators) {
    std::size_t computing = 0;
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        Operand t = makeOperand(g, g.schema());
        bool l = g.chance(70);
        std::vector<std::string> names = g.projectionNames(t.plain.schema);
        std::string text = plain::joined(names);
        if (g.chance(10)) text += ",";
        std::list<std::string> name_list(names.begin(), names.end());
        std::string condition = g.condition(t.plain.schema);
        std::string new_name = g.tableName();
        const std::vector<const Operand*> operands = {&t};
        const bool computes = computesValues(condition, t.plain.schema);
        computing += computes ? 1 : 0;

        bool ok =
            agree(
                "projection", seed, l, text, operands, [&] { return projection(t.table, text, l); },
                [&] { return plain::plainProjection(t.plain, text, l); }) &&
            agree(
                "pro", seed, l, text, operands, [&] { return pro(t.table, name_list, l); },
                [&] { return plain::plainPro(t.plain, names, l); }) &&
            (computes || agree(
                             "select", seed, l, condition, operands,
                             [&] { return select(t.table, condition, l); },
                             [&] { return plain::plainSelect(t.plain, condition, l); })) &&
            agree(
                "rename", seed, l, new_name, operands, [&] { return rename(t.table, new_name, l); },
                [&] { return plain::plainRename(t.plain, new_name); });
        if (!ok) return;
    }
    EXPECT_LE(computing * 20, trialSeeds().size()) << computing << " conditions computed values";
}

// The operators on two tables: product, union, difference, intersection and the joins.
TEST(OperatorsProperty, TwoTableOperators) {
    std::size_t computing = 0;
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        std::vector<Entry> s1 = g.schema();
        Operand t1 = makeOperand(g, s1);
        Operand t2 = makeOperand(g, g.relatedSchema(s1));
        // For the set operators: some rows of t1 in t2 as well.
        if (t1.plain.schema == t2.plain.schema && g.chance(50)) {
            for (const Values& r : t1.plain.rows) {
                if (g.chance(50)) continue;
                t2.plain.add(r);
                t2.table.setRow(plain::rowOf(r));
            }
        }
        bool l = g.chance(70);
        const std::vector<Entry> productSchema =
            plain::plainProduct(t1.plain, t2.plain, true).schema;
        std::string condition = g.condition(productSchema);
        const std::vector<const Operand*> operands = {&t1, &t2};
        const bool computes = computesValues(condition, productSchema);
        computing += computes ? 1 : 0;

        bool ok =
            agree(
                "product", seed, l, "", operands, [&] { return product(t1.table, t2.table, l); },
                [&] { return plain::plainProduct(t1.plain, t2.plain, l); }) &&
            agree(
                "union", seed, l, "", operands, [&] { return uni(t1.table, t2.table, l); },
                [&] { return plain::plainUnion(t1.plain, t2.plain, l); }) &&
            agree(
                "minus", seed, l, "", operands, [&] { return minus(t1.table, t2.table, l); },
                [&] { return plain::plainMinus(t1.plain, t2.plain, l); }) &&
            agree(
                "cut", seed, l, "", operands, [&] { return cut(t1.table, t2.table, l); },
                [&] { return plain::plainCut(t1.plain, t2.plain, l); }) &&
            agree(
                "join", seed, l, "", operands, [&] { return join(t1.table, t2.table, l); },
                [&] { return plain::plainJoin(t1.plain, t2.plain, l); }) &&
            agree(
                "halfjoin", seed, l, "", operands, [&] { return halfJoin(t1.table, t2.table, l); },
                [&] { return plain::plainHalfJoin(t1.plain, t2.plain); }) &&
            (computes || agree(
                             "tetajoin", seed, l, condition, operands,
                             [&] { return tetaJoin(t1.table, t2.table, condition, l); },
                             [&] { return plain::plainTetaJoin(t1.plain, t2.plain, condition); }));
        if (!ok) return;
    }
    EXPECT_LE(computing * 20, trialSeeds().size()) << computing << " conditions computed values";
}

// Division, on divisors made mostly of the dividend's attributes and on few values, so that
// many combinations of the dividend meet every row of the divisor.
TEST(OperatorsProperty, Division) {
    for (unsigned seed : trialSeeds()) {
        Generator g(seed, 2);
        std::vector<Entry> s1 = g.schema();
        while (s1.size() < 2 && g.chance(90)) s1 = g.schema();
        // Mostly a proper part of the dividend's schema, in another order.
        std::vector<Entry> s2 = s1;
        std::shuffle(s2.begin(), s2.end(), g.rng);
        s2.resize(static_cast<std::size_t>(
            g.uniform(s1.empty() ? 0 : 1, std::max(1, static_cast<int>(s1.size()) - 1))));
        if (g.chance(20)) s2 = g.relatedSchema(s1);
        Operand t1 = makeOperand(g, s1, 12);
        Operand t2 = makeOperand(g, s2, 3);
        bool l = g.chance(70);
        if (!agree(
                "divide", seed, l, "", {&t1, &t2}, [&] { return divide(t1.table, t2.table, l); },
                [&] { return plain::plainDivide(t1.plain, t2.plain, l); }))
            return;
    }
}

}  // namespace
}  // namespace relam
