// Random nested expressions and two-statement programs, every operator and alias among them,
// evaluated by Solution against the operators called directly, one call per node, right
// operand before left. The evaluator keeps the names of intermediate
// tables as recipes; product, theta join, semi-join and a natural join without common
// attributes qualify attribute names with them, so the results' schemas show every name that a
// recipe spelled. Each trial is seeded; a failure prints its seed, the expression and tables.
// RELAM_PROPERTY_TRIALS sets the number of trials (default 1000), RELAM_PROPERTY_SEED runs one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "evaluationrules.h"
#include "exception.h"
#include "generatedkeywords.h"
#include "plaintable.h"
#include "relam/expression/basicform.h"
#include "relam/expression/program.h"
#include "relam/expression/solution.h"
#include "relam/model/database.h"
#include "relam/model/decimal.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/tableaction.h"
#include "safepointer.h"
#include "textbookwriter.h"
#include "trialseeds.h"

namespace relam {
namespace {

using test::trialSeeds;

// Four tables: R and S share the attribute b, T shares nothing, U has R's schema.
const std::vector<plain::PlainTable> kTables = {
    {"R", {{"int", "a"}, {"string", "b"}}, {{"1", "x"}, {"2", "y"}, {"1", "y"}}},
    {"S", {{"string", "b"}, {"int", "c"}}, {{"x", "7"}, {"y", "8"}}},
    {"T", {{"int", "d"}}, {{"5"}, {"6"}}},
    {"U", {{"int", "a"}, {"string", "b"}}, {{"2", "y"}, {"3", "z"}}},
};

// An expression of the full language: a table, or a keyword with a parameter and operands.
// `written` is the keyword as the text spells it: the keyword or one of its aliases.
struct Expr {
    std::string table;
    std::string keyword;
    std::string parameter;
    std::vector<Expr> operands;
    std::string written;

    std::string text(bool brackets) const {
        if (!table.empty()) return table;
        std::string t = written.empty() ? keyword : written;
        if (brackets || !parameter.empty()) t += "[" + parameter + "]";
        t += "(";
        for (std::size_t i = 0; i < operands.size(); ++i)
            t += (i > 0 ? "," : "") + operands[i].text(false);
        return t + ")";
    }
};

class ExprGenerator {
  public:
    explicit ExprGenerator(unsigned seed) : rng(seed) {}

    // `assigned`, when not empty, is one more table name that operands may use.
    Expr expr(int depth, const std::string& assigned = std::string()) {
        if (depth >= 3 || chance(30)) {
            if (!assigned.empty() && chance(40)) return Expr{assigned, "", "", {}, ""};
            return Expr{pick(kTableNames), "", "", {}, ""};
        }
        Expr e;
        const ::test::GeneratedKeyword* picked;
        if (chance(30)) {
            picked = &pick(::test::kGeneratedUnary);
            e.keyword = picked->keyword;
            e.operands.push_back(expr(depth + 1, assigned));
            if (e.keyword == "project") e.parameter = pick(kProjections);
            if (e.keyword == "select") e.parameter = pick(kConditions);
            if (e.keyword == "rename") e.parameter = pick(kRenames);
            if (e.keyword == "group") e.parameter = pick(kGroupings);
            if (e.keyword == "sort") e.parameter = pick(kSortKeys);
            if (e.keyword == "limit") e.parameter = pick(kLimits);
        } else {
            picked = &pick(::test::kGeneratedBinary);
            e.keyword = picked->keyword;
            if (e.keyword == "tetajoin") e.parameter = pick(kConditions);
            // The joins that take a condition or none: both forms.
            for (const char* conditional :
                 {"semijoin", "rightsemijoin", "antijoin", "leftjoin", "rightjoin", "fulljoin"}) {
                if (e.keyword == conditional && chance(50)) e.parameter = pick(kConditions);
            }
            // Now and then more than two operands, which nest under "join" nodes.
            int count = chance(20) ? uniform(3, 4) : 2;
            for (int i = 0; i < count; ++i) e.operands.push_back(expr(depth + 1, assigned));
        }
        if (!picked->aliases.empty() && chance(30)) {
            e.written = picked->aliases[static_cast<std::size_t>(
                uniform(0, static_cast<int>(picked->aliases.size()) - 1))];
            if (e.written == "⋈" && e.parameter.empty()) e.written.clear();
        }
        return e;
    }

  private:
    static constexpr const char* kTableNames[] = {"R", "S", "T", "U"};
    static constexpr const char* kProjections[] = {"a",   "b", "a,b", "b,c",
                                                   "R.a", "d", "b,a", "c,b"};
    static constexpr const char* kConditions[] = {
        "",       "a = 1",     "b = 'y'",
        "c > 7",  "R.a = 1",   "d < 6",
        "zz = 1", "b is null", "not c is not null or a < 2"};
    static constexpr const char* kRenames[] = {"R", "S", "a -> z", "b -> a, a -> b", "c <- b"};
    static constexpr const char* kGroupings[] = {"b; count(*) -> n", "; count(*) -> n, max(a) -> m",
                                                 "a; sum(a) -> s, min(b) -> b2", "c; avg(c) -> v",
                                                 "b, a;"};
    static constexpr const char* kSortKeys[] = {"b desc, a", "a", "c desc"};
    static constexpr const char* kLimits[] = {"0", "1", "2", "100"};

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
    }
    template <std::size_t N>
    const char* pick(const char* const (&items)[N]) {
        return items[uniform(0, static_cast<int>(N) - 1)];
    }

    std::mt19937 rng;

  public:
    bool assigns() { return chance(40); }
};

// Tables that an assignment of the program made, by name; they hide the input tables.
std::vector<Table> assignedTables;

const Table& tableNamed(const std::string& name) {
    for (const Table& t : assignedTables) {
        if (t.getName() == name) return t;
    }
    static const std::vector<Table> tables = [] {
        std::vector<Table> t;
        for (const plain::PlainTable& p : kTables)
            t.push_back(plain::tableOf(p.name, p.schema, p.rows));
        return t;
    }();
    for (const Table& t : tables) {
        if (t.getName() == name) return t;
    }
    throw std::logic_error("no table " + name);
}

// Where each attribute of a table evaluated directly came from, to resolve qualified names as
// the README states the rules: "R.a" is the one attribute called a that came from R, a plain
// "a" the one called a however qualified; a name the schema has as written stays.
struct Origin {
    std::string bare;
    std::set<std::string> relations;
};
using Origins = std::vector<Origin>;

std::string bareOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot + 1 == name.size() ? name : name.substr(dot + 1);
}

Origins originsOfTable(const Table& t, const std::string& relation) {
    Origins origins;
    for (const Attribute& a : t.schema().entries())
        origins.push_back({bareOf(a.getSecond()), {relation}});
    return origins;
}

bool shareAny(const Table& l, const Table& r) {
    for (const Attribute& a : l.schema().entries()) {
        for (const Attribute& b : r.schema().entries())
            if (a == b) return true;
    }
    return false;
}

// Whether the keyword reads its condition `p` against the product of its operands, as the
// theta join does: a join that may take one, given one.
bool readsTheProduct(const std::string& keyword, const std::string& p) {
    if (keyword == "tetajoin") return true;
    for (const char* conditional :
         {"semijoin", "rightsemijoin", "antijoin", "leftjoin", "rightjoin", "fulljoin"}) {
        if (keyword == conditional) return !p.empty();
    }
    return false;
}

Origins originsAfter(const std::string& keyword, const std::string& p, const Table& l,
                     const Origins& lo, const Table* r, const Origins* ro, const Table& result) {
    const bool outer = keyword == "leftjoin" || keyword == "rightjoin" || keyword == "fulljoin";
    const bool asProduct = keyword == "product" || keyword == "tetajoin" ||
                           ((keyword == "join" || outer) && !shareAny(l, *r)) ||
                           (outer && !p.empty());
    if (r != nullptr && asProduct) {
        Origins both = lo;
        both.insert(both.end(), ro->begin(), ro->end());
        return both;
    }
    // A semi- or anti-join given a condition keeps one operand's attributes, qualified.
    if (r != nullptr && !p.empty() && (keyword == "semijoin" || keyword == "antijoin")) return lo;
    if (r != nullptr && !p.empty() && keyword == "rightsemijoin") return *ro;
    if (keyword == "union" || keyword == "minus" || keyword == "cut") return lo;
    if (keyword == "rename") {
        Origins renamed = lo;
        for (int i = 0; i < result.getColumnNumber(); ++i) {
            const std::string& name = result.schema().at(i).getSecond();
            if (name != l.schema().at(i).getSecond())
                renamed[static_cast<std::size_t>(i)].bare = bareOf(name);
            if (!renamesAttributes(p)) renamed[static_cast<std::size_t>(i)].relations = {p};
        }
        return renamed;
    }
    Origins origins;
    for (const Attribute& a : result.schema().entries()) {
        Origin o{bareOf(a.getSecond()), {}};
        const int li = l.schema().indexOf(a.getSecond());
        const int ri = r != nullptr ? r->schema().indexOf(a.getSecond()) : -1;
        if (li >= 0) o = lo[static_cast<std::size_t>(li)];
        if (ri >= 0) {
            if (li < 0) o.bare = (*ro)[static_cast<std::size_t>(ri)].bare;
            o.relations.insert((*ro)[static_cast<std::size_t>(ri)].relations.begin(),
                               (*ro)[static_cast<std::size_t>(ri)].relations.end());
        }
        origins.push_back(o);
    }
    return origins;
}

// The one attribute of `schema` that `name` names: itself when the schema has it; otherwise the
// one whose origin matches; the ambiguity report when two do.
std::string resolveName(const std::string& name, const Attributes& schema, const Origins& origins) {
    if (name.empty() || schema.indexOf(name) >= 0) return name;
    const std::size_t dot = name.find('.');
    const std::string relation = dot == std::string::npos ? "" : name.substr(0, dot);
    const std::string bare = dot == std::string::npos ? name : name.substr(dot + 1);
    std::vector<int> found;
    for (std::size_t k = 0; k < origins.size(); ++k) {
        if (origins[k].bare == bare &&
            (relation.empty() || origins[k].relations.count(relation) > 0))
            found.push_back(static_cast<int>(k));
    }
    if (found.size() > 1) throw errors::ambiguousAttribute(name);
    return found.size() == 1 ? schema.at(found.front()).getSecond() : name;
}

// A semi-, anti- or outer join with the condition `c`.
Table applyConditioned(const std::string& keyword, const Table& l, const Table& r,
                       const ConditionTree& c) {
    if (keyword == "semijoin") return thetaSemiJoin(l, r, c);
    if (keyword == "antijoin") return thetaAntiJoin(l, r, c);
    if (keyword == "leftjoin") return thetaLeftJoin(l, r, c);
    if (keyword == "rightjoin") return thetaRightJoin(l, r, c);
    if (keyword == "fulljoin") return thetaFullJoin(l, r, c);
    return thetaRightSemiJoin(l, r, c);
}

// The operator of a keyword applied to its operands, with the flag true as the evaluator passes.
Table applyDirectly(const std::string& keyword, const Table& l, const Table* r,
                    const std::string& p) {
    if (keyword == "project") return projectAsListed(l, p, true);
    if (keyword == "select") return select(l, p, true);
    if (keyword == "rename")
        return renamesAttributes(p) ? renameAttributes(l, p, true) : rename(l, p, true);
    if (keyword == "group") return group(l, p, true);
    if (keyword == "sort") return sort(l, p, true);
    if (keyword == "limit") return limit(l, readRowLimit(p).count);
    if (keyword == "delta") return distinct(l);
    if (!p.empty() && readsTheProduct(keyword, p) && keyword != "tetajoin")
        return applyConditioned(keyword, l, *r, readCondition(p));
    if (keyword == "rightsemijoin") return halfJoin(*r, l, true);
    if (keyword == "antijoin") return antiJoin(l, *r, true);
    if (keyword == "leftjoin") return leftJoin(l, *r, true);
    if (keyword == "rightjoin") return rightJoin(l, *r, true);
    if (keyword == "fulljoin") return fullJoin(l, *r, true);
    if (keyword == "product") return product(l, *r, true);
    if (keyword == "union") return uni(l, *r, true);
    if (keyword == "minus") return minus(l, *r, true);
    if (keyword == "cut") return cut(l, *r, true);
    if (keyword == "join") return join(l, *r, true);
    if (keyword == "divide") return divide(l, *r, true);
    if (keyword == "tetajoin") return tetaJoin(l, *r, p, true);
    return halfJoin(l, *r, true);
}

// A table evaluated directly, with the origins of its attributes.
struct Direct {
    Table table;
    Origins origins;
};

// The operator applied as the evaluator applies it: its parameter read, its names resolved
// against the operand (the product of both for a θ-join), then the operator called.
Direct applyResolved(const std::string& keyword, const Direct& l, const Direct* r,
                     const std::string& p) {
    Attributes schema = l.table.schema();
    Origins origins = l.origins;
    const bool overTheProduct = r != nullptr && readsTheProduct(keyword, p);
    if (overTheProduct) {
        schema = qualifiedSchema(l.table, r->table);
        origins.insert(origins.end(), r->origins.begin(), r->origins.end());
    }
    auto resolve = [&](const std::string& name) { return resolveName(name, schema, origins); };
    SourceLocator locator(p);
    Table t("", Attributes());
    if (p.empty() || (keyword == "rename" && !renamesAttributes(p))) {
        t = applyDirectly(keyword, l.table, r != nullptr ? &r->table : nullptr, p);
    } else if (keyword == "select" || overTheProduct) {
        ConditionTree condition = readCondition(p);
        for (ConditionTree::Comparison& c : condition.comparisons) {
            for (ConditionTree::Operand* side : {&c.left, &c.right})
                if (side->word && !readDecimal(side->text)) side->text = resolve(side->text);
        }
        if (keyword == "select") {
            t = select(l.table, condition, true);
        } else if (keyword == "tetajoin") {
            t = tetaJoin(l.table, r->table, condition, true);
        } else {
            t = applyConditioned(keyword, l.table, r->table, condition);
        }
    } else if (keyword == "project") {
        ProjectionList list = readProjectionList(p, locator);
        for (NameItem& item : list.names) item.name = resolve(item.name);
        t = projectAsListed(l.table, list, true);
    } else if (keyword == "group") {
        Grouping grouping = readGrouping(p);
        for (std::string& key : grouping.groupBy) key = resolve(key);
        for (Aggregate& a : grouping.aggregates) a.argument = resolve(a.argument);
        t = group(l.table, grouping, true);
    } else if (keyword == "sort") {
        SortKeys keys = readSortKeys(p, locator);
        for (SortKey& key : keys.keys) key.name = resolve(key.name);
        t = sort(l.table, keys, true);
    } else if (keyword == "rename") {
        std::vector<AttributeRename> renames = readAttributeRenames(p);
        for (AttributeRename& rename : renames) rename.from = resolve(rename.from);
        t = renameAttributes(l.table, renames, true);
    } else {
        t = applyDirectly(keyword, l.table, r != nullptr ? &r->table : nullptr, p);
    }
    Origins o = originsAfter(keyword, p, l.table, l.origins, r != nullptr ? &r->table : nullptr,
                             r != nullptr ? &r->origins : nullptr, t);
    return {std::move(t), std::move(o)};
}

// The operands from `first` on: the operand itself when it is the last, else the right-nested
// "join" of the rest, as the parser builds them.
Direct evaluateDirectly(const Expr& e);

Direct restDirectly(const std::vector<Expr>& operands, std::size_t first) {
    if (first + 1 == operands.size()) return evaluateDirectly(operands[first]);
    Direct right = restDirectly(operands, first + 1);
    Direct left = evaluateDirectly(operands[first]);
    return applyResolved("join", left, &right, "");
}

Direct evaluateDirectly(const Expr& e) {
    if (!e.table.empty()) {
        const Table& t = tableNamed(e.table);
        return {t, originsOfTable(t, e.table)};
    }
    if (e.operands.size() == 1)
        return applyResolved(e.keyword, evaluateDirectly(e.operands[0]), nullptr, e.parameter);
    Direct right = restDirectly(e.operands, 1);
    Direct left = evaluateDirectly(e.operands[0]);
    return applyResolved(e.keyword, left, &right, e.parameter);
}

// The expression with some of its operators written in the textbook notation and the others in
// the call form, as `writer` chooses; more than two operands keep the call form.
test::Written writtenWith(const Expr& e, test::TextbookWriter& writer) {
    if (!e.table.empty()) return test::TextbookWriter::relation(e.table);
    std::vector<test::Written> operands;
    for (const Expr& operand : e.operands) operands.push_back(writtenWith(operand, writer));
    if (operands.size() == 1) return writer.unary(e.keyword, e.parameter, operands[0]);
    if (operands.size() == 2)
        return writer.binary(e.keyword, e.parameter, operands[0], operands[1]);
    return test::TextbookWriter::call(e.written.empty() ? e.keyword : e.written, e.parameter,
                                      operands);
}

plain::Outcome throughSolution(const std::string& text) {
    SafePointer<Database> handle;
    for (const plain::PlainTable& p : kTables) handle.getData().addTable(tableNamed(p.name));
    plain::Outcome o = plain::outcomeOfOperator([&] {
        Solution solution(&handle, text);
        solution.execute();
        return handle.getData().getTableNamed("result");
    });
    handle.freePointer();
    return o;
}

TEST(EvaluationProperty, NestedExpressionsAgreeWithTheOperatorsCalledDirectly) {
    for (unsigned seed : trialSeeds()) {
        ExprGenerator g(seed);
        // Now and then a program of two statements, the second using the first's table.
        const bool assigns = g.assigns();
        Expr first = assigns ? g.expr(1) : Expr{};
        Expr e = g.expr(0, assigns ? "X" : "");
        if (!e.table.empty()) e = Expr{"", "rename", "result", {e}, ""};
        std::string text = e.text(true);
        if (assigns) text = "X = " + first.text(false) + ";\n" + e.text(false);
        // The same program with most operators in the textbook notation, the rest in the call
        // form: it means the same.
        test::TextbookWriter writer(seed, 70);
        std::string textbook = assigns ? "X" + writer.arrow() + writtenWith(first, writer).text +
                                             (seed % 2 == 0 ? ";\n" : "\n")
                                       : std::string();
        textbook += writtenWith(e, writer).text;

        plain::Outcome got = throughSolution(text);
        plain::Outcome want = plain::outcomeOfOperator([&] {
            assignedTables.clear();
            if (assigns) {
                Table x = evaluateDirectly(first).table;
                x.setName("X");
                assignedTables.push_back(x);
            }
            Table t = evaluateDirectly(e).table;
            t.setName("result");
            return t;
        });
        assignedTables.clear();
        for (const auto& [written, outcome] :
             {std::make_pair(&text, got), std::make_pair(&textbook, throughSolution(textbook))}) {
            if (outcome == want) continue;
            std::ostringstream tables;
            for (const plain::PlainTable& p : kTables) tables << plain::describe(p);
            ADD_FAILURE() << "seed " << seed << ", expression "
                          << (written == &text ? "" : "(mostly in the textbook notation) ")
                          << *written << "\n"
                          << tables.str() << " expected:\n"
                          << plain::describe(want) << " got:\n"
                          << plain::describe(outcome);
            return;
        }
    }
}

// The basic form of the same programs gives their answer: these programs qualify attribute names
// with the names of intermediate tables (a product over a rewritten join, say), which the
// rewrite must keep.
TEST(EvaluationProperty, TheBasicFormGivesTheAnswerOfTheProgramAsWritten) {
    int rewritten = 0;
    for (unsigned seed : trialSeeds()) {
        ExprGenerator g(seed);
        const bool assigns = g.assigns();
        Expr first = assigns ? g.expr(1) : Expr{};
        Expr e = g.expr(0, assigns ? "X" : "");
        std::string text = e.text(true);
        if (assigns) text = "X = " + first.text(false) + ";\n" + e.text(false);
        Program program;
        try {
            program = parseProgram(text);
        } catch (const Exception&) {
            continue;  // a parameter its command cannot read: nothing to evaluate
        }
        auto run = [&](bool basic) {
            return plain::outcomeOfOperator([&] {
                Database db;
                for (const plain::PlainTable& p : kTables) db.addTable(tableNamed(p.name));
                const Program used = basic ? basicProgram(program, db) : program;
                if (basic &&
                    used.statements.back().nodes.size() != program.statements.back().nodes.size())
                    ++rewritten;
                Table t = evaluateProgram(used, db);
                t.setName("result");
                return t;
            });
        };
        const plain::Outcome want = run(false);
        const plain::Outcome got = run(true);
        if (!(got == want)) {
            ADD_FAILURE() << "seed " << seed << ", program " << text << "\n expected:\n"
                          << plain::describe(want) << " got:\n"
                          << plain::describe(got);
            return;
        }
    }
    // Most programs hold a derived operator; the comparison must have seen rewrites.
    if (trialSeeds().size() >= 100) {
        EXPECT_GT(rewritten, 0);
    }
}

// Tables of the names above whose columns mix numbers, texts and NULL (plain::kNotText), and
// whose U labels a as R does not: the workbench's warnings meet them often.
const std::vector<plain::PlainTable> kMixedTables = {
    {"R",
     {{"int", "a"}, {"string", "b"}},
     {{"1", "x"}, {"x", "10"}, {"2", plain::kNotText}, {"", "2"}}},
    {"S", {{"string", "b"}, {"int", "c"}}, {{"x", "7"}, {"10", "n/a"}, {"2", "8"}}},
    {"T", {{"int", "d"}}, {{"5"}, {"six"}, {plain::kNotText}}},
    {"U", {{"string", "a"}, {"string", "b"}}, {{"2", "y"}, {"3", "x"}}},
};

// Counts the warnings told.
class CountingSink : public WarningSink {
  public:
    void warn(const std::string&) override { ++told; }
    int told = 0;
};

plain::Outcome underWorkbenchRules(const std::string& text, WarningSink* warnings) {
    Database db;
    for (const plain::PlainTable& p : kMixedTables)
        db.addTable(plain::tableOf(p.name, p.schema, p.rows));
    EvaluationRules rules;
    rules.warnings = warnings;
    rules.attributesByName = true;
    ScopedEvaluationRules scope(rules);
    return plain::outcomeOfOperator([&] {
        Table t = evaluateProgram(parseProgram(text), db);
        t.setName("result");
        return t;
    });
}

// Warnings only tell: the same programs give the same answers, or the same errors, with a sink
// listening and without one (--no-warnings).
TEST(EvaluationProperty, NoWarningChangesAnAnswer) {
    int warned = 0;
    for (unsigned seed : trialSeeds()) {
        ExprGenerator g(seed);
        const std::string text = g.expr(0).text(true);
        CountingSink sink;
        plain::Outcome heard = underWorkbenchRules(text, &sink);
        plain::Outcome silent = underWorkbenchRules(text, nullptr);
        if (sink.told > 0) ++warned;
        if (!(heard == silent)) {
            ADD_FAILURE() << "seed " << seed << ", expression " << text << "\n with warnings:\n"
                          << plain::describe(heard) << " without:\n"
                          << plain::describe(silent);
            return;
        }
    }
    // Many trials meet warnings, or they would show nothing; a single seed (RELAM_PROPERTY_SEED)
    // may meet none.
    if (trialSeeds().size() >= 100) {
        EXPECT_GT(warned, 0);
    }
}

// A long chain whose last join has no common attribute with the rest: the product qualifies the
// attributes of the chain with its whole nested name, spelled once at the end.
TEST(EvaluationProperty, ALongChainSpellsTheNameThatAProductReads) {
    std::string text = "join(T";
    std::string inner = "S";
    const int links = 2000;
    for (int i = 0; i < links; ++i) {
        text += ",S";
        if (i > 0) inner = "join(S, " + inner + ")";
    }
    text += ")";
    plain::Outcome got = throughSolution(text);
    ASSERT_FALSE(got.failed) << plain::describe(got);
    std::vector<plain::Entry> schema = {
        {"int", "T.d"}, {"string", inner + ".b"}, {"int", inner + ".c"}};
    EXPECT_EQ(got.table.schema, schema);
    EXPECT_EQ(got.table.rows.size(), 4u);
}

}  // namespace
}  // namespace relam
