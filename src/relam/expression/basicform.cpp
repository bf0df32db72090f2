#include "relam/expression/basicform.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binarytree.h"
#include "exception.h"
#include "relam/expression/commands.h"
#include "relam/expression/evaluator.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/treebuilder.h"
#include "relam/operators/resultnames.h"

namespace relam {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

SyntaxNode operatorNode(const std::string& keyword, std::shared_ptr<const Parameter> parameter,
                        std::vector<std::size_t> operands) {
    SyntaxNode node;
    node.table = false;
    node.text = keyword;
    node.command = findCommand(keyword);
    node.parameter = std::move(parameter);
    node.operands = std::move(operands);
    return node;
}

// What the evaluation of the statement as written tells of one of its nodes.
struct Facts {
    Attributes schema;
    std::size_t rows = 0;
    std::string name;      // as the operator above it read it
    bool nameCut = false;  // the name was too long to be told whole
};

// The statement with every call of more than two operands nested as the evaluator nests it,
// so that each operator node has its operands' facts. Operands come before their callers.
struct Normalized {
    std::vector<SyntaxNode> nodes;
    std::size_t root = 0;
};

Normalized normalize(const Statement& statement) {
    Normalized out;
    const std::vector<SyntaxNode>& nodes = statement.nodes;
    std::vector<std::size_t> at(nodes.size());
    auto push = [&out](SyntaxNode node) {
        out.nodes.push_back(std::move(node));
        return out.nodes.size() - 1;
    };
    // Every node comes before its operands, so from the last one up each operand is in.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        SyntaxNode node = nodes[i];
        if (!node.table && node.operands.size() > 2) {
            const std::vector<std::size_t>& operands = nodes[i].operands;
            std::size_t right = at[operands.back()];
            for (std::size_t k = operands.size() - 1; k-- > 1;) {
                right =
                    push(operatorNode(nestingCommand().keyword, nullptr, {at[operands[k]], right}));
            }
            node.operands = {at[operands.front()], right};
        } else {
            for (std::size_t& operand : node.operands) operand = at[operand];
        }
        at[i] = push(std::move(node));
    }
    out.root = at.empty() ? 0 : at.front();
    return out;
}

// Records each operator's result and the names its operands had.
class FactRecorder : public EvaluationObserver {
  public:
    FactRecorder(const Normalized& normalized, std::vector<Facts>& facts,
                 const std::unordered_map<const arbo::Node<NodeType>*, std::size_t>& index)
        : normalized(normalized), facts(facts), index(index) {}

    void stepEvaluated(const EvaluationStep& step) override {
        auto found = index.find(step.node);
        if (found == index.end()) return;
        Facts& own = facts[found->second];
        own.schema = step.result.schema();
        own.rows = static_cast<std::size_t>(step.result.getRowNumber());
        const std::vector<std::size_t>& operands = normalized.nodes[found->second].operands;
        for (std::size_t k = 0; k < operands.size() && k < step.operands.size(); ++k) {
            Facts& operand = facts[operands[k]];
            operand.name = step.operands[k];
            operand.nameCut = step.operands[k].size() > kLongestStepName;
        }
    }

  private:
    const Normalized& normalized;
    std::vector<Facts>& facts;
    const std::unordered_map<const arbo::Node<NodeType>*, std::size_t>& index;
};

// Evaluates the normalized statement over `database` and tells each node's facts; raises what
// the evaluation raises.
std::vector<Facts> gatherFacts(const Normalized& normalized, Database& database, Table& value,
                               std::string& valueName) {
    std::vector<Facts> facts(normalized.nodes.size());
    std::unordered_map<const arbo::Node<NodeType>*, std::size_t> index;
    arbo::BinaryTree<NodeType> tree;
    struct Placement {
        std::size_t node;
        TreeSlot slot;
    };
    // Left to right, so that tables are looked up in text order as the parser's build does.
    std::vector<Placement> pending{{normalized.root, {nullptr, true}}};
    while (!pending.empty()) {
        const Placement placement = pending.back();
        pending.pop_back();
        const SyntaxNode& node = normalized.nodes[placement.node];
        if (node.table) {
            const Table& table =
                node.generated ? *node.generated : database.getTableNamed(node.text);
            facts[placement.node].schema = table.schema();
            facts[placement.node].rows = static_cast<std::size_t>(table.getRowNumber());
            placeNode(tree, placement.slot, NodeType(table))->setSterile(true);
            continue;
        }
        arbo::Node<NodeType>* placed =
            placeNode(tree, placement.slot, NodeType(node.text, node.parameter, node.command));
        index[placed] = placement.node;
        const std::vector<TreeSlot> slots = operandSlots(tree, placed, node.operands.size());
        for (std::size_t k = slots.size(); k-- > 0;)
            pending.push_back({node.operands[k], slots[k]});
    }
    FactRecorder recorder(normalized, facts, index);
    Evaluated evaluated = evaluateTree(tree, true, &recorder, true);
    value = std::move(evaluated.table);
    valueName = std::move(evaluated.name);
    return facts;
}

std::vector<std::string> namesOf(const Attributes& schema) {
    std::vector<std::string> names;
    for (const Attribute& a : schema.entries()) names.push_back(a.getSecond());
    return names;
}

// A name that every parameter of the rewrite spells as it is: in a list, after an arrow, and
// behind "left." as a word of a condition.
bool plainName(const std::string& name) {
    if (name.empty()) return false;
    for (const char* bad : {"->", "<-", "\xe2\x86\x92", "\xe2\x86\x90"}) {
        if (name.find(bad) != std::string::npos) return false;
    }
    for (const char c : name) {
        const bool blank =
            c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        if (blank || std::string_view(",'()=!<>[]\"").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool distinctPlain(const Attributes& schema) {
    std::vector<std::string> names = namesOf(schema);
    for (const std::string& name : names)
        if (!plainName(name)) return false;
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// The attributes of a natural join's operands: the common ones (in the left operand's order),
// the left's own and the right's own.
struct JoinParts {
    std::vector<std::string> left;   // all of the left operand's names, in order
    std::vector<std::string> right;  // all of the right operand's
    std::vector<std::string> common;
    std::vector<Attribute> leftOwn;
    std::vector<Attribute> rightOwn;
};

// The parts when the rewrite can spell them: every name plain and once in its operand, and a
// name in both operands of one type in both (so that the join's attributes are named apart).
std::optional<JoinParts> joinParts(const Attributes& l, const Attributes& r) {
    if (!distinctPlain(l) || !distinctPlain(r)) return std::nullopt;
    JoinParts parts;
    parts.left = namesOf(l);
    parts.right = namesOf(r);
    std::unordered_map<std::string, std::string> rightTypes;
    for (const Attribute& a : r.entries()) rightTypes[a.getSecond()] = a.getFirst();
    std::unordered_map<std::string, bool> inLeft;
    for (const Attribute& a : l.entries()) {
        inLeft[a.getSecond()] = true;
        auto found = rightTypes.find(a.getSecond());
        if (found == rightTypes.end()) {
            parts.leftOwn.push_back(a);
        } else if (found->second == a.getFirst()) {
            parts.common.push_back(a.getSecond());
        } else {
            return std::nullopt;
        }
    }
    for (const Attribute& a : r.entries())
        if (!inLeft.count(a.getSecond())) parts.rightOwn.push_back(a);
    return parts;
}

std::vector<std::string> namesOf(const std::vector<Attribute>& entries) {
    std::vector<std::string> names;
    for (const Attribute& a : entries) names.push_back(a.getSecond());
    return names;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) text += separator;
        text += items[k];
    }
    return text;
}

// The basic operators the rewrite writes.
enum class Basic { Project, Select, Rename, Product, Union, Minus };

struct BasicSpelling {
    const char* word;
    const char* symbol;
    ParameterKind parameter;
};

const BasicSpelling& spellingOf(Basic basic) {
    static const BasicSpelling kSpellings[] = {
        {"project", "\xcf\x80", ParameterKind::Names},     // π
        {"select", "\xcf\x83", ParameterKind::Condition},  // σ
        {"rename", "\xcf\x81", ParameterKind::Renaming},   // ρ
        {"product", "\xc3\x97", ParameterKind::None},      // ×
        {"union", "\xe2\x88\xaa", ParameterKind::None},    // ∪
        {"minus", "\xe2\x88\x92", ParameterKind::None},    // −
    };
    return kSpellings[static_cast<int>(basic)];
}

class Rewriter;

// The operands of a derived operator, as the rewrite has them.
struct Call {
    const SyntaxNode& node;
    std::size_t left;   // in Rewriter::out
    std::size_t right;  // in Rewriter::out; kNone for one operand
    // The same, renamed to their names as written where they changed: for a product, which
    // qualifies attributes with them.
    std::size_t namedLeft;
    std::size_t namedRight;
    const Facts& leftFacts;
    const Facts* rightFacts;
};

using Rule = std::optional<std::size_t> (Rewriter::*)(const Call&);

// Writes the rewritten statement as a graph of nodes that may share operands (a rewrite uses
// an operand more than once); emit() spells it out as a tree.
class Rewriter {
  public:
    std::size_t add(SyntaxNode node) {
        std::size_t size = 1;
        for (std::size_t operand : node.operands) size = saturatedSum(size, sizes[operand]);
        out.push_back(std::move(node));
        sizes.push_back(size);
        return out.size() - 1;
    }

    std::size_t sizeOf(std::size_t node) const { return sizes[node]; }

    // A basic operator over `operands`; a parameter that its command cannot read marks the
    // rewrite as failed.
    std::size_t basic(Basic which, const std::string& parameter,
                      std::vector<std::size_t> operands) {
        const BasicSpelling& spelling = spellingOf(which);
        const char* keyword = symbols ? spelling.symbol : spelling.word;
        std::shared_ptr<const Parameter> read;
        if (spelling.parameter != ParameterKind::None) {
            auto made = std::make_shared<Parameter>(readParameter(spelling.parameter, parameter));
            if (made->error) failed = true;
            read = std::move(made);
        }
        return add(operatorNode(keyword, std::move(read), std::move(operands)));
    }

    std::size_t project(const std::vector<std::string>& names, std::size_t operand) {
        return basic(Basic::Project, joined(names, ","), {operand});
    }
    std::size_t renameTable(const std::string& name, std::size_t operand) {
        return basic(Basic::Rename, name, {operand});
    }
    std::size_t product(std::size_t l, std::size_t r) { return basic(Basic::Product, "", {l, r}); }
    std::size_t unite(std::size_t l, std::size_t r) { return basic(Basic::Union, "", {l, r}); }
    std::size_t minus(std::size_t l, std::size_t r) { return basic(Basic::Minus, "", {l, r}); }

    // One row of NULLs over `attributes`.
    std::size_t nullRow(const std::vector<Attribute>& attributes) {
        auto table = std::make_shared<Table>(kNullRowName, Attributes(attributes));
        std::vector<Data> row(attributes.size());
        table->addDistinctRow(row.data());
        SyntaxNode leaf;
        leaf.table = true;
        leaf.text = kNullRowName;
        leaf.generated = std::move(table);
        return add(std::move(leaf));
    }

    // The operands renamed "left" and "right" and multiplied, the product's qualified names
    // still on: "left.x", "right.y".
    std::size_t namedProduct(std::size_t l, std::size_t r) {
        return product(renameTable("left", l), renameTable("right", r));
    }

    // ρ[left.x->x, ..., right.y->y] of a table whose attributes are `left` qualified with
    // "left" followed by `right` qualified with "right".
    std::size_t unqualify(const std::vector<std::string>& left,
                          const std::vector<std::string>& right, std::size_t operand) {
        std::vector<std::string> arrows;
        for (const std::string& name : left) arrows.push_back("left." + name + "->" + name);
        for (const std::string& name : right) arrows.push_back("right." + name + "->" + name);
        return basic(Basic::Rename, joined(arrows, ","), {operand});
    }

    // The product of two tables whose names differ, with the names as they are.
    std::size_t plainProduct(std::size_t l, const std::vector<std::string>& leftNames,
                             std::size_t r, const std::vector<std::string>& rightNames) {
        return unqualify(leftNames, rightNames, namedProduct(l, r));
    }

    // The natural join of operands that share an attribute, through σ over ×.
    std::size_t joinOver(std::size_t l, std::size_t r, const JoinParts& parts) {
        const std::size_t product = namedProduct(l, r);
        std::vector<std::string> matches;
        for (const std::string& name : parts.common) {
            const std::string a = "left." + name;
            const std::string b = "right." + name;
            std::string match = a + " = " + b + " or " + a + " is null and " + b + " is null";
            matches.push_back(parts.common.size() > 1 ? "(" + match + ")" : match);
        }
        const std::size_t selected = basic(Basic::Select, joined(matches, " and "), {product});
        std::vector<std::string> kept;
        for (const std::string& name : parts.left) kept.push_back("left." + name);
        const std::vector<std::string> own = namesOf(parts.rightOwn);
        for (const std::string& name : own) kept.push_back("right." + name);
        return unqualify(parts.left, own, project(kept, selected));
    }

    std::vector<std::string> joinNames(const JoinParts& parts) const {
        std::vector<std::string> names = parts.left;
        for (const Attribute& a : parts.rightOwn) names.push_back(a.getSecond());
        return names;
    }

    // The parts of a join with a common attribute whose product stays small enough.
    std::optional<JoinParts> joinable(const Call& call) const {
        if (!shareAnAttribute(call.leftFacts.schema, call.rightFacts->schema)) return std::nullopt;
        if (!smallProduct(call.leftFacts.rows, call.rightFacts->rows)) return std::nullopt;
        return joinParts(call.leftFacts.schema, call.rightFacts->schema);
    }

    static bool smallProduct(std::size_t a, std::size_t b) {
        return a == 0 || b <= kLargestBasicProduct / a;
    }

    // The rules, one for each derived operator.

    std::optional<std::size_t> naturalJoin(const Call& call) {
        if (call.node.parameter != nullptr && !call.node.parameter->empty()) return thetaJoin(call);
        if (!shareAnAttribute(call.leftFacts.schema, call.rightFacts->schema))
            return product(call.namedLeft, call.namedRight);
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        return joinOver(call.left, call.right, *parts);
    }

    std::optional<std::size_t> thetaJoin(const Call& call) {
        if (!smallProduct(call.leftFacts.rows, call.rightFacts->rows)) return std::nullopt;
        const std::size_t product = this->product(call.namedLeft, call.namedRight);
        const BasicSpelling& select = spellingOf(Basic::Select);
        return add(
            operatorNode(symbols ? select.symbol : select.word, call.node.parameter, {product}));
    }

    std::optional<std::size_t> semiJoin(const Call& call) {
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        return project(parts->left, joinOver(call.left, call.right, *parts));
    }

    std::optional<std::size_t> antiJoin(const Call& call) {
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        return minus(call.left, project(parts->left, joinOver(call.left, call.right, *parts)));
    }

    std::optional<std::size_t> intersection(const Call& call) {
        if (!(call.leftFacts.schema == call.rightFacts->schema)) return std::nullopt;
        return minus(call.left, minus(call.left, call.right));
    }

    std::optional<std::size_t> division(const Call& call) {
        const Attributes& dividend = call.leftFacts.schema;
        const Attributes& divisor = call.rightFacts->schema;
        if (!distinctPlain(dividend) || !distinctPlain(divisor) || divisor.getSize() == 0)
            return std::nullopt;
        if (!smallProduct(call.leftFacts.rows, call.rightFacts->rows)) return std::nullopt;
        std::vector<std::string> own;
        for (const Attribute& a : dividend.entries()) {
            const auto& entries = divisor.entries();
            if (std::find(entries.begin(), entries.end(), a) == entries.end())
                own.push_back(a.getSecond());
        }
        // Every attribute of the divisor must be the dividend's, as the division asks.
        if (own.empty() || own.size() + static_cast<std::size_t>(divisor.getSize()) !=
                               static_cast<std::size_t>(dividend.getSize()))
            return std::nullopt;
        const std::size_t candidates = project(own, call.left);
        const std::size_t pairs = plainProduct(candidates, own, call.right, namesOf(divisor));
        // The pairs in the dividend's order of attributes, so that the dividend can be taken out.
        std::vector<std::string> paired = own;
        for (const std::string& name : namesOf(divisor)) paired.push_back(name);
        const std::vector<std::string> order = namesOf(dividend);
        const std::size_t missing =
            minus(paired == order ? pairs : project(order, pairs), call.left);
        return minus(candidates, project(own, missing));
    }

    // The rows of the left operand without a partner, padded with NULLs to the join's
    // attributes.
    std::size_t leftPadding(const Call& call, const JoinParts& parts, std::size_t join) {
        const std::size_t alone = minus(call.left, project(parts.left, join));
        if (parts.rightOwn.empty()) return alone;
        return plainProduct(alone, parts.left, nullRow(parts.rightOwn), namesOf(parts.rightOwn));
    }

    std::size_t rightPadding(const Call& call, const JoinParts& parts, std::size_t join) {
        std::size_t padded = minus(call.right, project(parts.right, join));
        std::vector<std::string> order = parts.right;
        if (!parts.leftOwn.empty()) {
            padded =
                plainProduct(padded, parts.right, nullRow(parts.leftOwn), namesOf(parts.leftOwn));
            for (const Attribute& a : parts.leftOwn) order.push_back(a.getSecond());
        }
        const std::vector<std::string> wanted = joinNames(parts);
        return order == wanted ? padded : project(wanted, padded);
    }

    std::optional<std::size_t> leftJoin(const Call& call) {
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        const std::size_t join = joinOver(call.left, call.right, *parts);
        return unite(join, leftPadding(call, *parts, join));
    }

    std::optional<std::size_t> rightJoin(const Call& call) {
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        const std::size_t join = joinOver(call.left, call.right, *parts);
        return unite(join, rightPadding(call, *parts, join));
    }

    std::optional<std::size_t> fullJoin(const Call& call) {
        std::optional<JoinParts> parts = joinable(call);
        if (!parts) return std::nullopt;
        const std::size_t join = joinOver(call.left, call.right, *parts);
        return unite(unite(join, leftPadding(call, *parts, join)),
                     rightPadding(call, *parts, join));
    }

    // The statement's tree from `root`, each node before its operands and operands in order;
    // a shared operand is written once for each use.
    std::vector<SyntaxNode> emit(std::size_t root) const {
        std::vector<SyntaxNode> nodes;
        struct Item {
            std::size_t node;
            std::size_t parent;
            std::size_t slot;
        };
        std::vector<Item> stack{{root, kNone, 0}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            SyntaxNode node = out[item.node];
            const std::vector<std::size_t> operands = node.operands;
            node.operands.assign(operands.size(), 0);
            nodes.push_back(std::move(node));
            const std::size_t here = nodes.size() - 1;
            if (item.parent != kNone) nodes[item.parent].operands[item.slot] = here;
            for (std::size_t k = operands.size(); k-- > 0;) stack.push_back({operands[k], here, k});
        }
        return nodes;
    }

    bool symbols = false;  // the operator rewritten was written in symbols
    bool failed = false;

  private:
    static std::size_t saturatedSum(std::size_t a, std::size_t b) {
        return a > kNone - b ? kNone : a + b;
    }

    std::vector<SyntaxNode> out;
    std::vector<std::size_t> sizes;  // of each node's tree, spelled out
};

// The rewrite of each derived operator: adding an operator is adding its line.
const std::vector<std::pair<Operation, Rule>>& rules() {
    static const std::vector<std::pair<Operation, Rule>> kRules = {
        {Operation::Join, &Rewriter::naturalJoin},  {Operation::ThetaJoin, &Rewriter::thetaJoin},
        {Operation::SemiJoin, &Rewriter::semiJoin}, {Operation::AntiJoin, &Rewriter::antiJoin},
        {Operation::Cut, &Rewriter::intersection},  {Operation::Divide, &Rewriter::division},
        {Operation::LeftJoin, &Rewriter::leftJoin}, {Operation::RightJoin, &Rewriter::rightJoin},
        {Operation::FullJoin, &Rewriter::fullJoin},
    };
    return kRules;
}

// A semi-, anti- or outer join given a condition, which pairs rows as the theta join does: its
// rule above is for the join of common attributes, so it stays as written.
bool joinsOnACondition(const SyntaxNode& node) {
    switch (node.command->operation) {
        case Operation::SemiJoin:
        case Operation::AntiJoin:
        case Operation::LeftJoin:
        case Operation::RightJoin:
        case Operation::FullJoin:
            return node.parameter != nullptr && !node.parameter->empty();
        default:
            return false;
    }
}

Rule ruleFor(Operation operation) {
    for (const auto& [op, rule] : rules())
        if (op == operation) return rule;
    return nullptr;
}

// Whether the operator reads its operands' names (to qualify attributes with them).
bool readsNames(const SyntaxNode& node, const std::vector<Facts>& facts) {
    const std::string parameter = node.parameter != nullptr ? node.parameter->text : "";
    const Naming naming = namingFor(*node.command, parameter);
    if (naming == Naming::ReadsNames) return true;
    return naming == Naming::ReadsNamesUnlessCommon && node.operands.size() == 2 &&
           !shareAnAttribute(facts[node.operands[0]].schema, facts[node.operands[1]].schema);
}

// A rename that gives a table `name`, when a rename parameter can spell it.
bool renamableTo(const std::string& name) {
    const Parameter read = readParameter(ParameterKind::Renaming, name);
    if (read.error || name.empty()) return false;
    const Renaming& renaming = std::get<Renaming>(read.value);
    return !renaming.renamesAttributes() && renaming.positional.empty() && renaming.text == name;
}

struct Rewritten {
    Statement statement;
    Table value{"", Attributes()};
};

Rewritten rewrite(const Statement& statement, Database& database) {
    Rewritten result{statement};
    if (statement.nodes.empty()) return result;
    const Normalized normalized = normalize(statement);
    std::string valueName;
    std::vector<Facts> facts = gatherFacts(normalized, database, result.value, valueName);

    Rewriter rewriter;
    const std::size_t count = normalized.nodes.size();
    std::vector<std::size_t> kept(count);       // the node as written
    std::vector<std::size_t> rewritten(count);  // the node in the basic form
    std::vector<bool> changed(count, false);
    for (std::size_t j = 0; j < count; ++j) {
        const SyntaxNode& node = normalized.nodes[j];
        SyntaxNode copy = node;
        for (std::size_t& operand : copy.operands) operand = kept[operand];
        kept[j] = rewriter.add(copy);
        rewritten[j] = kept[j];
        if (node.table || node.command == nullptr) continue;

        // An operator that reads its operands' names must read the names as written: an
        // operand that changed is renamed so.
        std::vector<std::size_t> bare;
        std::vector<std::size_t> named;
        bool anyChanged = false;
        const bool reads = readsNames(node, facts);
        for (std::size_t operand : node.operands) {
            bare.push_back(rewritten[operand]);
            std::size_t used = rewritten[operand];
            if (changed[operand] && reads) {
                const Facts& f = facts[operand];
                used = !f.nameCut && renamableTo(f.name)
                           ? rewriter.renameTable(f.name, rewritten[operand])
                           : kept[operand];
            }
            anyChanged = anyChanged || used != kept[operand];
            named.push_back(used);
        }

        // kNone while the node has no basic form of its own.
        std::size_t basic = kNone;
        if (Rule rule = joinsOnACondition(node) ? nullptr : ruleFor(node.command->operation);
            rule != nullptr) {
            rewriter.symbols = static_cast<unsigned char>(node.text.front()) >= 0x80;
            rewriter.failed = false;
            const bool two = bare.size() > 1;
            const Call call{node,
                            bare.front(),
                            two ? bare[1] : kNone,
                            named.front(),
                            two ? named[1] : kNone,
                            facts[node.operands.front()],
                            node.operands.size() > 1 ? &facts[node.operands[1]] : nullptr};
            if (call.rightFacts != nullptr) basic = (rewriter.*rule)(call).value_or(kNone);
            if (rewriter.failed) basic = kNone;
        }
        if (basic == kNone && anyChanged) {
            copy.operands = named;
            basic = rewriter.add(copy);
        }
        if (basic != kNone && rewriter.sizeOf(basic) <= kLargestBasicStatement) {
            rewritten[j] = basic;
            changed[j] = true;
        }
    }
    if (changed[normalized.root])
        result.statement.nodes = rewriter.emit(rewritten[normalized.root]);
    return result;
}

}  // namespace

Statement basicStatement(const Statement& statement, Database& database) {
    try {
        return rewrite(statement, database).statement;
    } catch (const Exception&) {
        return statement;
    }
}

// Whether the rewritten statement gives the attributes the statement as written gave. A
// parameter may name an attribute by the relation it came from ("R.a" over a semi-join of R),
// which the rewrite's renamed operands no longer tell; such a statement stays as written.
bool givesTheSameSchema(const Rewritten& done, Database& database) {
    Statement trial = done.statement;
    trial.assigned.clear();
    try {
        return evaluateProgram(Program{{trial}}, database).schema() == done.value.schema();
    } catch (const Exception&) {
        return false;
    }
}

Program basicProgram(const Program& program, Database& database) {
    Program basic = program;
    for (Statement& statement : basic.statements) {
        try {
            Rewritten done = rewrite(statement, database);
            if (!givesTheSameSchema(done, database)) done.statement = statement;
            statement = std::move(done.statement);
            if (!statement.assigned.empty()) {
                done.value.setName(statement.assigned);
                database.assignTable(done.value);
            }
        } catch (const Exception&) {
            break;
        }
    }
    return basic;
}

}  // namespace relam
