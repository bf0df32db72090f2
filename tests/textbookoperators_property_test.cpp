// The antijoin, the outer joins, grouping, sorting, attribute renaming and the ordered
// projection against their plain versions (plainoperators.h) on many small random tables that
// hold NULL, repeated rows and empty tables: the same name, schema, rows in the same order, or
// the same error. A failure prints the seed, the flag, the parameter and the tables.
// RELAM_PROPERTY_TRIALS and RELAM_PROPERTY_SEED work as for the other property tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plainoperators.h"
#include "relam/operators/tableaction.h"
#include "trialseeds.h"

namespace relam {
namespace {

using plain::Entry;
using plain::kNull;
using plain::PlainTable;
using plain::Values;
using test::trialSeeds;

// Numbers equal as numbers but not as texts, texts that sort below and above every number,
// the empty text, and NULL. Numbers alone are drawn often, so that sums and means are met.
const char* const kNumbers[] = {"1", "2", "10", "1.0", "-1", "2.50", "-0.5"};
const char* const kTexts[] = {"x", "y", "", " x"};
// Names that the parameters can reach: no blanks at their ends, no "," or ";" or arrow.
const char* const kNames[] = {"a", "b", "c", "d", "a b", "R.a"};
const char* const kTypes[] = {"int", "string"};
const char* const kTableNames[] = {"R", "S"};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng(seed) {
        std::vector<std::string> all(std::begin(kNumbers), std::end(kNumbers));
        if (chance(50)) all.insert(all.end(), std::begin(kTexts), std::end(kTexts));
        all.push_back(kNull);
        std::shuffle(all.begin(), all.end(), rng);
        alphabet.assign(all.begin(), all.begin() + uniform(1, 5));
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

    // Up to four entries, now and then none; mostly one type per name, so that equal names
    // make common attributes; sometimes an entry repeated.
    std::vector<Entry> schema() {
        std::vector<Entry> s;
        if (chance(4)) return s;
        int width = uniform(1, 4);
        while (static_cast<int>(s.size()) < width) {
            std::string name = pick(kNames);
            Entry e{chance(85) ? (name == "b" ? "string" : "int") : pick(kTypes), name};
            if (!s.empty() && chance(8)) {
                e = pick(s);
            } else if (std::find(s.begin(), s.end(), e) != s.end()) {
                continue;
            }
            s.push_back(e);
        }
        return s;
    }

    // The same schema, a reordered part of it with perhaps an entry of its own, or a fresh one.
    std::vector<Entry> relatedSchema(const std::vector<Entry>& s) {
        int way = uniform(1, 100);
        if (way <= 30) return s;
        if (way <= 80) {
            std::vector<Entry> r = s;
            std::shuffle(r.begin(), r.end(), rng);
            r.resize(static_cast<std::size_t>(uniform(0, static_cast<int>(r.size()))));
            if (chance(40)) r.push_back({pick(kTypes), pick(kNames)});
            return r;
        }
        return schema();
    }

    std::vector<Values> rows(std::size_t width) {
        std::vector<Values> r;
        int count = chance(12) ? 0 : uniform(1, 8);
        for (int i = 0; i < count; ++i) {
            Values v;
            for (std::size_t c = 0; c < width; ++c) v.push_back(pick(alphabet));
            r.push_back(v);
            if (chance(10)) r.push_back(v);
        }
        return r;
    }

    // A name of the schema, or now and then one it lacks.
    std::string name(const std::vector<Entry>& s) {
        if (s.empty() || chance(6)) return "zz";
        return pick(s).second;
    }

    // Blanks, or none, around the parts of a parameter.
    std::string blank() { return chance(50) ? "" : (chance(80) ? " " : "\t"); }

    std::mt19937 rng;
    std::vector<std::string> alphabet;
};

// One operand: its table and the plain copy the reference works on.
struct Operand {
    Table table;
    PlainTable plain;
};

Operand makeOperand(Generator& g, const std::vector<Entry>& schema) {
    PlainTable p{g.pick(kTableNames), schema, {}};
    Attributes attributes;
    for (const Entry& e : schema) attributes.push(Attribute(e.first, e.second));
    Table t(p.name, attributes);
    for (const Values& values : g.rows(schema.size())) {
        p.add(values);
        Row row;
        for (const std::string& v : values) row.pushBack(v == kNull ? Data() : Data(v));
        t.setRow(row);
    }
    return {t, p};
}

std::string describeTrial(const char* op, unsigned seed, bool l, const std::string& parameter,
                          const std::vector<const Operand*>& operands) {
    std::ostringstream o;
    o << op << ", seed " << seed << ", flag " << (l ? "true" : "false") << ", parameter ["
      << parameter << "]\n";
    for (const Operand* x : operands) o << plain::describe(x->plain);
    return o.str();
}

// Whether the operator and its plain version give the same outcome, the operands unchanged.
bool agree(const char* op, unsigned seed, bool l, const std::string& parameter,
           const std::vector<const Operand*>& operands, const std::function<Table()>& actual,
           const std::function<PlainTable()>& expected) {
    plain::Outcome got = plain::outcomeOfOperator(actual);
    plain::Outcome want = plain::outcomeOfReference(expected);
    if (!(got == want)) {
        ADD_FAILURE() << describeTrial(op, seed, l, parameter, operands) << " expected:\n"
                      << plain::describe(want) << " got:\n"
                      << plain::describe(got);
        return false;
    }
    for (const Operand* x : operands) {
        if (!(plain::plainOf(x->table) == x->plain)) {
            ADD_FAILURE() << describeTrial(op, seed, l, parameter, operands)
                          << " an operand changed";
            return false;
        }
    }
    return true;
}

TEST(TextbookOperatorsProperty, AntiJoinAndOuterJoins) {
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        std::vector<Entry> s1 = g.schema();
        Operand t1 = makeOperand(g, s1);
        Operand t2 = makeOperand(g, g.relatedSchema(s1));
        bool l = g.chance(70);
        const std::vector<const Operand*> operands = {&t1, &t2};
        bool ok =
            agree(
                "antijoin", seed, l, "", operands, [&] { return antiJoin(t1.table, t2.table, l); },
                [&] { return plain::plainAntiJoin(t1.plain, t2.plain, l); }) &&
            agree(
                "leftjoin", seed, l, "", operands, [&] { return leftJoin(t1.table, t2.table, l); },
                [&] {
                    return plain::plainOuterJoin(t1.plain, t2.plain, true, false, "leftjoin", l);
                }) &&
            agree(
                "rightjoin", seed, l, "", operands,
                [&] { return rightJoin(t1.table, t2.table, l); },
                [&] {
                    return plain::plainOuterJoin(t1.plain, t2.plain, false, true, "rightjoin", l);
                }) &&
            agree(
                "fulljoin", seed, l, "", operands, [&] { return fullJoin(t1.table, t2.table, l); },
                [&] {
                    return plain::plainOuterJoin(t1.plain, t2.plain, true, true, "fulljoin", l);
                });
        if (!ok) return;
    }
}

TEST(TextbookOperatorsProperty, Group) {
    static const char* const kFunctions[] = {"count", "count", "sum", "avg", "min", "max"};
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        Operand t = makeOperand(g, g.schema());
        const std::vector<Entry>& schema = t.plain.schema;
        std::vector<std::string> groupBy;
        for (const Entry& e : schema) {
            if (g.chance(40) &&
                std::find(groupBy.begin(), groupBy.end(), e.second) == groupBy.end())
                groupBy.push_back(e.second);
        }
        std::shuffle(groupBy.begin(), groupBy.end(), g.rng);
        if (g.chance(5)) groupBy.push_back("zz");
        std::vector<plain::PlainAggregate> aggregates;
        int count = g.uniform(groupBy.empty() ? 1 : 0, 3);
        for (int k = 0; k < count; ++k) {
            std::string function = g.pick(kFunctions);
            std::string argument = function == "count" && g.chance(50) ? "*" : g.name(schema);
            // Output names no attribute has, so that none is given twice.
            aggregates.push_back({function, argument, "o" + std::to_string(k)});
        }
        std::string text;
        for (std::size_t k = 0; k < groupBy.size(); ++k)
            text += (k > 0 ? "," : "") + g.blank() + groupBy[k] + g.blank();
        text += ";";
        for (std::size_t k = 0; k < aggregates.size(); ++k) {
            const plain::PlainAggregate& a = aggregates[k];
            text += (k > 0 ? "," : "") + g.blank() + a.function + "(" + a.argument + ")" +
                    g.blank() + (g.chance(80) ? "->" : "\u2192") + g.blank() + a.name;
        }
        bool l = g.chance(70);
        if (!agree(
                "group", seed, l, text, {&t}, [&] { return group(t.table, text, l); },
                [&] { return plain::plainGroup(t.plain, groupBy, aggregates, text, l); }))
            return;
    }
}

TEST(TextbookOperatorsProperty, SortRenameAndOrderedProjection) {
    for (unsigned seed : trialSeeds()) {
        Generator g(seed);
        Operand t = makeOperand(g, g.schema());
        const std::vector<Entry>& schema = t.plain.schema;
        bool l = g.chance(70);

        std::vector<std::pair<std::string, bool>> keys;
        std::string keyText;
        for (int k = g.uniform(1, 3); k > 0; --k) {
            std::string name = g.name(schema);
            int way = g.uniform(1, 3);
            keys.emplace_back(name, way == 3);
            keyText += (keyText.empty() ? "" : ",") + g.blank() + name +
                       (way == 1 ? "" : (way == 2 ? " asc" : " desc")) + g.blank();
        }

        // Renamings to names of the schema and to new ones, so that swaps and clashes happen.
        std::vector<std::pair<std::string, std::string>> renames;
        std::string renameText;
        for (int k = g.uniform(1, 3); k > 0; --k) {
            std::string from = g.name(schema);
            std::string to = g.chance(50) ? g.name(schema) : "n" + std::to_string(k);
            renames.emplace_back(from, to);
            static const char* const kRight[] = {"->", "\u2192"};
            static const char* const kLeft[] = {"<-", "\u2190"};
            std::string item = g.chance(50) ? from + g.blank() + g.pick(kRight) + g.blank() + to
                                            : to + g.blank() + g.pick(kLeft) + g.blank() + from;
            renameText += (renameText.empty() ? "" : ",") + item;
        }

        std::vector<std::string> names;
        for (const Entry& e : schema) {
            if (g.chance(60)) names.push_back(e.second);
        }
        std::shuffle(names.begin(), names.end(), g.rng);
        if (g.chance(5)) names.push_back("zz");
        std::string projectText;
        for (std::size_t k = 0; k < names.size(); ++k)
            projectText += (k > 0 ? "," : "") + g.blank() + names[k] + g.blank();

        bool ok = agree(
                      "sort", seed, l, keyText, {&t}, [&] { return sort(t.table, keyText, l); },
                      [&] { return plain::plainSort(t.plain, keys); }) &&
                  agree(
                      "renameAttributes", seed, l, renameText, {&t},
                      [&] { return renameAttributes(t.table, renameText, l); },
                      [&] { return plain::plainRenameAttributes(t.plain, renames); }) &&
                  agree(
                      "projectInOrder", seed, l, projectText, {&t},
                      [&] { return projectInOrder(t.table, projectText, l); },
                      [&] { return plain::plainProjectInOrder(t.plain, names, projectText, l); });
        if (!ok) return;
    }
}

}  // namespace
}  // namespace relam
