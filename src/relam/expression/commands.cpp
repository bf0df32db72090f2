/*
 * Keeps the one table of operators and derives the command table from it. operatorRows lists each
 * operator once with its aliases, and makeCommands flattens that into one Command per keyword,
 * built once into kCommands. findCommand, nestingCommand and nearestKeyword all scan kCommands in
 * order, so where two rows could match, the earlier one wins. namingFor turns the three namings
 * that depend on the parameter into a fixed one. Each row's lambda unwraps the parameter, which
 * has already been read, with std::get, so a row's ParameterKind and the type its lambda reads
 * must agree.
 */
#include "relam/expression/commands.h"

#include <algorithm>
#include <cstring>

#include "nearestname.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

using Call = Table (*)(const Table&, const Table*, const Parameter&);

// std::get throws std::bad_variant_access when the variant holds another alternative, so a kind
// that does not match its lambda fails at evaluation, not at build time.
template <typename T>
const T& read(const Parameter& p) {
    return std::get<T>(p.value);
}

// One operator: its keyword and every alias, and what the operator is.
struct OperatorRow {
    const char* keyword;
    std::vector<const char*> aliases;
    // Copied unchanged into the Command of the keyword and of every alias, as are the fields
    // below.
    int operands;
    ParameterKind parameter;
    Naming naming;
    // Empty for rows whose naming never uses a head: rename, product, tetajoin, the semi-joins,
    // sort, delta and limit.
    const char* head;
    // One lambda shared by the keyword and all its aliases, so "minus", "difference" and "−" run
    // the same code.
    Call call;
    Operation operation;
    // Whether the one-operator language knows its keyword: only the eleven it always had.
    bool inOperatorCall;
};

// Every operator, in lookup order. The bow tie is the natural join without a condition and the
// theta join with one, so it is a row of its own.
std::vector<OperatorRow> operatorRows() {
    // The rows' order is the lookup order, and each row's aliases follow it directly in kCommands.
    return {
        {"rename",
         {"ρ"},
         1,
         ParameterKind::Renaming,
         Naming::Renaming,
         "",
         [](const Table& l, const Table*, const Parameter& p) {
             // A positional list takes precedence, then attribute arrows, then a relation rename:
             // "rename[T](S)" reaches relam::rename, and "rename[sid -> id](S)" reaches
             // renameAttributes.
             const Renaming& renaming = read<Renaming>(p);
             if (!renaming.positional.empty())
                 return relam::renamePositionally(l, renaming.relation, renaming.positional);
             return renaming.renamesAttributes()
                        ? relam::renameAttributes(l, renaming.attributes, true)
                        : relam::rename(l, renaming.relation, true);
         },
         Operation::Rename,
         true},
        {"project",
         {"π"},
         1,
         ParameterKind::Names,
         Naming::WithParameter,
         heads::kProjection,
         [](const Table& l, const Table*, const Parameter& p) {
             return relam::projectAsListed(l, read<ProjectionList>(p), true);
         },
         Operation::Project,
         true},
        {"select",
         {"σ"},
         1,
         ParameterKind::Condition,
         Naming::WithParameter,
         heads::kSelect,
         [](const Table& l, const Table*, const Parameter& p) {
             return relam::select(l, read<ConditionTree>(p));
         },
         Operation::Select,
         true},
        {"product",
         {"×"},
         2,
         ParameterKind::None,
         Naming::ReadsNames,
         "",
         [](const Table& l, const Table* r, const Parameter&) { return relam::product(l, *r); },
         Operation::Product,
         true},
        {"union",
         {"∪"},
         2,
         ParameterKind::None,
         Naming::WithOperands,
         heads::kUnion,
         [](const Table& l, const Table* r, const Parameter&) { return relam::uni(l, *r); },
         Operation::Union,
         true},
        {"minus",
         {"difference", "−"},
         2,
         ParameterKind::None,
         Naming::WithOperands,
         heads::kMinus,
         [](const Table& l, const Table* r, const Parameter&) { return relam::minus(l, *r); },
         Operation::Minus,
         true},
        {"divide",
         {"÷"},
         2,
         ParameterKind::None,
         Naming::WithOperands,
         heads::kDivide,
         [](const Table& l, const Table* r, const Parameter&) { return relam::divide(l, *r); },
         Operation::Divide,
         true},
        {"cut",
         {"intersect", "∩"},
         2,
         ParameterKind::None,
         Naming::WithOperands,
         heads::kCut,
         [](const Table& l, const Table* r, const Parameter&) { return relam::cut(l, *r); },
         Operation::Cut,
         true},
        {"join",
         {},
         2,
         ParameterKind::None,
         Naming::ReadsNamesUnlessCommon,
         heads::kJoin,
         [](const Table& l, const Table* r, const Parameter&) { return relam::join(l, *r); },
         Operation::Join,
         true},
        {"⋈",
         {},
         2,
         ParameterKind::Condition,
         Naming::JoinOrTheta,
         heads::kJoin,
         [](const Table& l, const Table* r, const Parameter& p) {
             // With no condition the bow tie is the natural join, and with one it is the theta
             // join, which is why its naming is JoinOrTheta rather than a fixed one.
             return p.empty() ? relam::join(l, *r) : relam::tetaJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::Join,
         false},
        {"tetajoin",
         {"thetajoin"},
         2,
         ParameterKind::Condition,
         Naming::ReadsNames,
         "",
         [](const Table& l, const Table* r, const Parameter& p) {
             return relam::tetaJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::ThetaJoin,
         true},
        {"halfjoin",
         {},
         2,
         ParameterKind::None,
         Naming::ReadsNames,
         "",
         [](const Table& l, const Table* r, const Parameter&) { return relam::halfJoin(l, *r); },
         Operation::SemiJoin,
         true},
        // The semi-join of the full language, which takes a condition too.
        {"semijoin",
         {"⋉"},
         2,
         ParameterKind::Condition,
         Naming::ReadsNames,
         "",
         [](const Table& l, const Table* r, const Parameter& p) {
             // Without a condition this is exactly the "halfjoin" row's operator.
             return p.empty() ? relam::halfJoin(l, *r)
                              : relam::thetaSemiJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::SemiJoin,
         false},
        // The right semi-join: the right operand's rows with a partner in the left one.
        {"rightsemijoin",
         {"⋊"},
         2,
         ParameterKind::Condition,
         Naming::ReadsNames,
         "",
         [](const Table& l, const Table* r, const Parameter& p) {
             // Without a condition the operands are swapped, so halfJoin keeps the right operand's
             // rows that have a partner in the left one. With a condition thetaRightSemiJoin takes
             // them in written order.
             return p.empty() ? relam::halfJoin(*r, l)
                              : relam::thetaRightSemiJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::RightSemiJoin,
         false},
        {"antijoin",
         {"▷"},
         2,
         ParameterKind::Condition,
         Naming::OperandsOrTheta,
         heads::kAntijoin,
         [](const Table& l, const Table* r, const Parameter& p) {
             // Same pattern as the outer joins below: an empty parameter selects the natural form,
             // and any condition selects the theta form.
             return p.empty() ? relam::antiJoin(l, *r)
                              : relam::thetaAntiJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::AntiJoin,
         false},
        {"leftjoin",
         {"⟕"},
         2,
         ParameterKind::Condition,
         Naming::JoinOrTheta,
         heads::kLeftjoin,
         [](const Table& l, const Table* r, const Parameter& p) {
             return p.empty() ? relam::leftJoin(l, *r)
                              : relam::thetaLeftJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::LeftJoin,
         false},
        {"rightjoin",
         {"⟖"},
         2,
         ParameterKind::Condition,
         Naming::JoinOrTheta,
         heads::kRightjoin,
         [](const Table& l, const Table* r, const Parameter& p) {
             return p.empty() ? relam::rightJoin(l, *r)
                              : relam::thetaRightJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::RightJoin,
         false},
        {"fulljoin",
         {"⟗"},
         2,
         ParameterKind::Condition,
         Naming::JoinOrTheta,
         heads::kFulljoin,
         [](const Table& l, const Table* r, const Parameter& p) {
             return p.empty() ? relam::fullJoin(l, *r)
                              : relam::thetaFullJoin(l, *r, read<ConditionTree>(p));
         },
         Operation::FullJoin,
         false},
        {"group",
         {"γ"},
         1,
         ParameterKind::Grouping,
         Naming::WithParameter,
         heads::kGroup,
         [](const Table& l, const Table*, const Parameter& p) {
             return relam::group(l, read<Grouping>(p));
         },
         Operation::Group,
         false},
        {"sort",
         {"τ"},
         1,
         ParameterKind::SortKeys,
         Naming::KeepsOperand,
         "",
         [](const Table& l, const Table*, const Parameter& p) {
             return relam::sort(l, read<SortKeys>(p));
         },
         Operation::Sort,
         false},
        {"delta",
         {"δ"},
         1,
         ParameterKind::None,
         Naming::KeepsOperand,
         "",
         [](const Table& l, const Table*, const Parameter&) { return relam::distinct(l); },
         Operation::Distinct,
         false},
        // The first k rows in the operand's order, which a sort below it decides.
        {"limit",
         {},
         1,
         ParameterKind::RowLimit,
         Naming::KeepsOperand,
         "",
         [](const Table& l, const Table*, const Parameter& p) {
             // Only the count of the RowLimit is used, and the operand's current row order decides
             // which rows are first.
             return relam::limit(l, read<RowLimit>(p).count);
         },
         Operation::Limit,
         false},
    };
}

// The rows of every keyword: an operator's own, then one for each alias, which is unknown to
// the one-operator language. The bow tie counts as an alias of "join".
std::vector<Command> makeCommands() {
    // Each row yields one command plus one for each alias. "cut", for example, yields "cut",
    // "intersect" and "∩", the last two with aliasOf "cut" and inOperatorCall false.
    std::vector<Command> commands;
    for (const OperatorRow& row : operatorRows()) {
        // The bow tie is a row of its own but is marked as an alias of "join", so operatorExamples
        // lists it with join. It keeps its own inOperatorCall, which is false.
        const bool bowtie = std::strcmp(row.keyword, "⋈") == 0;
        commands.push_back({row.keyword, row.operands, row.parameter, row.naming, row.head,
                            row.call, row.operation, bowtie ? "join" : nullptr,
                            row.inOperatorCall});
        for (const char* alias : row.aliases) {
            commands.push_back({alias, row.operands, row.parameter, row.naming, row.head, row.call,
                                row.operation, row.keyword, false});
        }
    }
    return commands;
}

// In lookup order: the first keyword equal to a node's command decides.
const std::vector<Command> kCommands = makeCommands();

}  // namespace

const std::vector<Command>& allCommands() {
    return kCommands;
}

// Exact byte comparison over the whole table: "Join" finds nothing, and the first keyword equal to
// the input decides.
const Command* findCommand(std::string_view keyword) {
    for (const Command& command : kCommands) {
        if (keyword == command.keyword) return &command;
    }
    return nullptr;
}

// Looked up once and cached on first use. "join" is a row of operatorRows, so the pointer is not
// null.
const Command& nestingCommand() {
    static const Command* const join = findCommand("join");
    return *join;
}

// Only the three composite namings are rewritten: Renaming becomes KeepsOperand for arrows such as
// "sid -> id" and Parameter for a name such as "T". JoinOrTheta and OperandsOrTheta switch on
// whether the parameter is empty. Every other naming is returned as it stands.
Naming namingFor(const Command& command, const std::string& parameter) {
    if (command.naming == Naming::Renaming)
        return renamesAttributes(parameter) ? Naming::KeepsOperand : Naming::Parameter;
    if (command.naming == Naming::JoinOrTheta)
        return parameter.empty() ? Naming::ReadsNamesUnlessCommon : Naming::ReadsNames;
    if (command.naming == Naming::OperandsOrTheta)
        return parameter.empty() ? Naming::WithOperands : Naming::ReadsNames;
    return command.naming;
}

const char* nearestKeyword(std::string_view unknown) {
    constexpr std::size_t kMostEdits = 2;
    // Longer words are no keyword's slip, and measuring them would cost their length squared.
    constexpr std::size_t kLongestCompared = 32;
    // An overlong input is rejected before any comparison is made.
    if (unknown.size() > kLongestCompared) return nullptr;
    const char* nearest = nullptr;
    // Starting at kMostEdits + 1 admits only distances 0 to 2, and the strict comparison below
    // keeps the earlier keyword on a tie.
    std::size_t best = kMostEdits + 1;
    for (const Command& command : kCommands) {
        const std::size_t distance = editDistance(unknown, command.keyword, kMostEdits);
        // The length bound keeps a keyword from being suggested when the whole of it would be
        // rewritten. "selct" against "select" is one edit, and 1 is less than 6, so it is
        // accepted.
        if (distance < best && distance < std::strlen(command.keyword)) {
            best = distance;
            nearest = command.keyword;
        }
    }
    return nearest;
}

}  // namespace relam
