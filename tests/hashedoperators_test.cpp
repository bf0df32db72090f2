// The hashed join, semi-join and division against nested loops over small random tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::Rows;
using test::rowsOf;

// A pool of entries where names recur with other types, so that some pairs are common and
// some only look alike.
const char* const kEntries[] = {"a int", "b int", "b string", "c int", "d string"};

// Builds a table from the given entries with 0 to 12 rows. Each value is a digit from 0 to 2,
// written as text, so rows often agree on a common attribute and often repeat. The number of draws
// depends on the row count, so every later draw from the same rng depends on this table.
Table randomTable(std::mt19937& rng, const std::string& name,
                  const std::vector<std::string>& entries) {
    Rows rows;
    int count = std::uniform_int_distribution<int>(0, 12)(rng);
    std::uniform_int_distribution<int> value(0, 2);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < entries.size(); ++c) row.push_back(std::to_string(value(rng)));
        rows.push_back(row);
    }
    return test::makeTable(name, entries, rows);
}

// Shuffles the five pool entries and keeps the first min_count to 3 of them, so a table never
// holds the same entry twice. With min_count 0 the list, and so the schema, can be empty.
std::vector<std::string> randomEntries(std::mt19937& rng, int min_count) {
    std::vector<std::string> pool(std::begin(kEntries), std::end(kEntries));
    std::shuffle(pool.begin(), pool.end(), rng);
    int count = std::uniform_int_distribution<int>(min_count, 3)(rng);
    return std::vector<std::string>(pool.begin(), pool.begin() + count);
}

// The natural join by nested loops: every pair of rows, matched on the common attributes.
Table plainJoin(const Table& t1, const Table& t2) {
    const Attributes& s1 = t1.schema();
    const Attributes& s2 = t2.schema();
    // Each pair holds a t1 position and the first t2 position with an equal attribute; the break
    // stops a t2 attribute that repeats from being matched twice.
    std::vector<std::pair<int, int>> common;
    for (int p = 0; p < s1.getSize(); ++p) {
        for (int q = 0; q < s2.getSize(); ++q) {
            if (s1.at(p) == s2.at(q)) {
                common.emplace_back(p, q);
                break;
            }
        }
    }
    // When the tables share no attribute, the natural join is the product, so the reference hands
    // this case to product.
    if (common.empty()) return product(t1, t2, false);
    Table result("", s1 + s2);
    for (int i = 0; i < t1.getRowNumber(); ++i) {
        for (int j = 0; j < t2.getRowNumber(); ++j) {
            Row r1 = t1.getRow(i);
            Row r2 = t2.getRow(j);
            bool match = true;
            // A pair of rows joins only if every common position agrees; a single mismatch turns
            // match false for the rest of the loop.
            for (auto [p, q] : common) match = match && r1.getElementAt(p) == r2.getElementAt(q);
            if (!match) continue;
            Row row = r1;
            // Appends, in t2's order, the values of t2 attributes that appear nowhere in t1, so
            // each common attribute keeps t1's value once. For example, with t1 (a, b) and t2 (b,
            // c), the row is a, b, c.
            for (int q = 0; q < s2.getSize(); ++q) {
                bool in_t1 = false;
                for (int p = 0; p < s1.getSize(); ++p) in_t1 = in_t1 || s1.at(p) == s2.at(q);
                if (!in_t1) row.pushBack(r2.getElementAt(q));
            }
            result.setRow(row);
        }
    }
    return result;
}

// The schema and rows of what `f` returns, or the reason of what it raises.
template <typename F>
std::string outcome(F f) {
    // Both sides of a comparison go through this, so they agree either when they give the same
    // schema and rows or when they raise the same message.
    try {
        Table t = f();
        std::ostringstream o;
        o << t.schema() << '\n';
        for (const auto& row : rowsOf(t)) {
            for (const std::string& v : row) o << v << ';';
            o << '\n';
        }
        return o.str();
    } catch (const Exception& e) {
        return "error: " + e.getMessage();
    }
}

// Checks 300 fixed seeds. t1 always has at least one attribute, while t2 may have none, which
// takes the product path. A failing assertion prints the seed and both tables.
TEST(HashedOperators, JoinAndHalfJoinAgreeWithNestedLoops) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        Table t1 = randomTable(rng, "L", randomEntries(rng, 1));
        Table t2 = randomTable(rng, "M", randomEntries(rng, 0));
        std::ostringstream tables;
        tables << "seed " << seed << "\n" << t1 << t2;

        // Both joins are unnamed, so only their schemas and rows are compared.
        Table expected = plainJoin(t1, t2);
        Table joined = join(t1, t2, false);
        ASSERT_EQ(test::schemaOf(joined), test::schemaOf(expected)) << tables.str();
        ASSERT_EQ(rowsOf(joined), rowsOf(expected)) << tables.str();

        // The first t1.getColumnNumber() attributes of the reference join are t1's own. Projecting
        // the join onto their names is what halfJoin should equal.
        std::list<std::string> names;
        for (int p = 0; p < t1.getColumnNumber(); ++p)
            names.push_back(expected.schema().at(p).getSecond());
        // Both sides run through outcome because t1 may hold both "b int" and "b string". The
        // projection then refuses the names, and halfJoin must raise the same message.
        ASSERT_EQ(outcome([&] { return halfJoin(t1, t2, true); }),
                  outcome([&] { return pro(expected, names, true); }))
            << tables.str();
    }
}

TEST(HashedOperators, DivideAgreesWithTheDefinition) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        // At least two entries are drawn. The divisor takes only from entries[1] on, so entries[0]
        // always stays in the dividend's own part and own is never empty.
        std::vector<std::string> entries = randomEntries(rng, 2);
        // The divisor takes some of the dividend's attributes, in any order.
        std::vector<std::string> divisor_entries(entries.begin() + 1, entries.end());
        std::shuffle(divisor_entries.begin(), divisor_entries.end(), rng);
        // Keeps between one and all of the shuffled remaining entries for the divisor.
        divisor_entries.resize(
            std::uniform_int_distribution<std::size_t>(1, divisor_entries.size())(rng));
        Table t1 = randomTable(rng, "D", entries);
        Table t2 = randomTable(rng, "V", divisor_entries);
        std::ostringstream tables;
        tables << "seed " << seed << "\n" << t1 << t2;

        const Attributes& s1 = t1.schema();
        // own holds t1's positions that are not in t2. lined_up maps each t2 column to its first
        // equal t1 column, so t2's order need not match t1's.
        std::vector<int> own;
        std::vector<int> lined_up;  // the t1 position of each t2 attribute
        for (int p = 0; p < s1.getSize(); ++p) {
            bool in_t2 = false;
            for (int q = 0; q < t2.getColumnNumber(); ++q)
                in_t2 = in_t2 || s1.at(p) == t2.schema().at(q);
            if (!in_t2) own.push_back(p);
        }
        for (int q = 0; q < t2.getColumnNumber(); ++q) {
            for (int p = 0; p < s1.getSize(); ++p) {
                if (s1.at(p) == t2.schema().at(q)) {
                    lined_up.push_back(p);
                    break;
                }
            }
        }

        // Builds the quotient from its definition. An own-value combination is kept if, for every
        // t2 row, some t1 row has that combination and the t2 row's values at the lined-up
        // positions.
        Rows expected;
        for (int i = 0; i < t1.getRowNumber(); ++i) {
            std::vector<std::string> combination;
            for (int p : own) combination.emplace_back(t1.getRow(i).getElementAt(p).textValue());
            // Skips a combination that was already kept, so the expected rows are distinct and
            // ordered by first appearance in t1.
            if (std::find(expected.begin(), expected.end(), combination) != expected.end())
                continue;
            bool with_every_row = true;
            // With an empty t2 this loop never runs, so every distinct combination is kept.
            for (int j = 0; j < t2.getRowNumber() && with_every_row; ++j) {
                bool found = false;
                for (int k = 0; k < t1.getRowNumber() && !found; ++k) {
                    Row r = t1.getRow(k);
                    bool same = true;
                    for (std::size_t c = 0; c < own.size(); ++c)
                        same = same && r.getElementAt(own[c]).textValue() == combination[c];
                    for (int q = 0; q < t2.getColumnNumber(); ++q)
                        same = same && r.getElementAt(lined_up[static_cast<std::size_t>(q)]) ==
                                           t2.getRow(j).getElementAt(q);
                    found = same;
                }
                with_every_row = found;
            }
            if (with_every_row) expected.push_back(combination);
        }
        ASSERT_EQ(rowsOf(divide(t1, t2, true)), expected) << tables.str();
    }
}

}  // namespace
}  // namespace relam
