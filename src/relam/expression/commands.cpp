#include "relam/expression/commands.h"

#include <algorithm>
#include <cstring>

#include "nearestname.h"
#include "relam/expression/resultnames.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

using Call = Table (*)(const Table&, const Table*, const std::string&);

Command command(const char* keyword, int operands, ParameterKind parameter, Naming naming,
                const char* head, Call call, bool inOperatorCall = false) {
    return {keyword, operands, parameter, naming, head, call, nullptr, inOperatorCall};
}

Command classic(const char* keyword, int operands, ParameterKind parameter, Naming naming,
                const char* head, Call call) {
    return command(keyword, operands, parameter, naming, head, call, true);
}

// The row of an alias: its command's row under another keyword, unknown to the one-operator
// language.
Command alias(const char* keyword, const Command& of) {
    Command row = of;
    row.keyword = keyword;
    row.aliasOf = of.keyword;
    row.inOperatorCall = false;
    return row;
}

std::vector<Command> makeCommands() {
    const Command rename = classic("rename", 1, ParameterKind::Text, Naming::Renaming, "",
                                   [](const Table& l, const Table*, const std::string& p) {
                                       return renamesAttributes(p)
                                                  ? relam::renameAttributes(l, p, true)
                                                  : relam::rename(l, p, true);
                                   });
    const Command project =
        classic("project", 1, ParameterKind::NameList, Naming::WithParameter, heads::kProjection,
                [](const Table& l, const Table*, const std::string& p) {
                    return relam::projectAsListed(l, p, true);
                });
    const Command select = classic(
        "select", 1, ParameterKind::Text, Naming::WithParameter, heads::kSelect,
        [](const Table& l, const Table*, const std::string& p) { return relam::select(l, p); });
    const Command product = classic(
        "product", 2, ParameterKind::None, Naming::ReadsNames, "",
        [](const Table& l, const Table* r, const std::string&) { return relam::product(l, *r); });
    const Command unite = classic(
        "union", 2, ParameterKind::None, Naming::WithOperands, heads::kUnion,
        [](const Table& l, const Table* r, const std::string&) { return relam::uni(l, *r); });
    const Command minus = classic(
        "minus", 2, ParameterKind::None, Naming::WithOperands, heads::kMinus,
        [](const Table& l, const Table* r, const std::string&) { return relam::minus(l, *r); });
    const Command divide = classic(
        "divide", 2, ParameterKind::None, Naming::WithOperands, heads::kDivide,
        [](const Table& l, const Table* r, const std::string&) { return relam::divide(l, *r); });
    const Command cut = classic(
        "cut", 2, ParameterKind::None, Naming::WithOperands, heads::kCut,
        [](const Table& l, const Table* r, const std::string&) { return relam::cut(l, *r); });
    const Command join = classic(
        "join", 2, ParameterKind::None, Naming::ReadsNamesUnlessCommon, heads::kJoin,
        [](const Table& l, const Table* r, const std::string&) { return relam::join(l, *r); });
    const Command tetajoin = classic("tetajoin", 2, ParameterKind::Text, Naming::ReadsNames, "",
                                     [](const Table& l, const Table* r, const std::string& p) {
                                         return relam::tetaJoin(l, *r, p);
                                     });
    const Command halfjoin = classic(
        "halfjoin", 2, ParameterKind::None, Naming::ReadsNames, "",
        [](const Table& l, const Table* r, const std::string&) { return relam::halfJoin(l, *r); });
    const Command antijoin = command(
        "antijoin", 2, ParameterKind::None, Naming::WithOperands, heads::kAntijoin,
        [](const Table& l, const Table* r, const std::string&) { return relam::antiJoin(l, *r); });
    const Command leftjoin = command(
        "leftjoin", 2, ParameterKind::None, Naming::ReadsNamesUnlessCommon, heads::kLeftjoin,
        [](const Table& l, const Table* r, const std::string&) { return relam::leftJoin(l, *r); });
    const Command rightjoin = command(
        "rightjoin", 2, ParameterKind::None, Naming::ReadsNamesUnlessCommon, heads::kRightjoin,
        [](const Table& l, const Table* r, const std::string&) { return relam::rightJoin(l, *r); });
    const Command fulljoin = command(
        "fulljoin", 2, ParameterKind::None, Naming::ReadsNamesUnlessCommon, heads::kFulljoin,
        [](const Table& l, const Table* r, const std::string&) { return relam::fullJoin(l, *r); });
    const Command group = command(
        "group", 1, ParameterKind::Text, Naming::WithParameter, heads::kGroup,
        [](const Table& l, const Table*, const std::string& p) { return relam::group(l, p); });
    const Command sort = command(
        "sort", 1, ParameterKind::Text, Naming::KeepsOperand, "",
        [](const Table& l, const Table*, const std::string& p) { return relam::sort(l, p); });
    // The bow tie is the natural join without a condition and the theta join with one.
    const Command bowtie =
        command("⋈", 2, ParameterKind::Text, Naming::JoinOrTheta, heads::kJoin,
                [](const Table& l, const Table* r, const std::string& p) {
                    return p.empty() ? relam::join(l, *r) : relam::tetaJoin(l, *r, p);
                });
    Command bowtieRow = bowtie;
    bowtieRow.aliasOf = "join";

    return {
        rename,
        alias("ρ", rename),
        project,
        alias("π", project),
        select,
        alias("σ", select),
        product,
        alias("×", product),
        unite,
        alias("∪", unite),
        minus,
        alias("difference", minus),
        alias("−", minus),
        divide,
        alias("÷", divide),
        cut,
        alias("intersect", cut),
        alias("∩", cut),
        join,
        bowtieRow,
        tetajoin,
        alias("thetajoin", tetajoin),
        halfjoin,
        alias("semijoin", halfjoin),
        alias("⋉", halfjoin),
        antijoin,
        alias("▷", antijoin),
        leftjoin,
        alias("⟕", leftjoin),
        rightjoin,
        alias("⟖", rightjoin),
        fulljoin,
        alias("⟗", fulljoin),
        group,
        alias("γ", group),
        sort,
        alias("τ", sort),
    };
}

// In lookup order: the first keyword equal to a node's command decides.
const std::vector<Command> kCommands = makeCommands();

}  // namespace

const std::vector<Command>& allCommands() {
    return kCommands;
}

const Command* findCommand(std::string_view keyword) {
    for (const Command& command : kCommands) {
        if (keyword == command.keyword) return &command;
    }
    return nullptr;
}

const Command& nestingCommand() {
    static const Command* const join = findCommand("join");
    return *join;
}

Naming namingFor(const Command& command, const std::string& parameter) {
    if (command.naming == Naming::Renaming)
        return renamesAttributes(parameter) ? Naming::KeepsOperand : Naming::Parameter;
    if (command.naming == Naming::JoinOrTheta)
        return parameter.empty() ? Naming::ReadsNamesUnlessCommon : Naming::ReadsNames;
    return command.naming;
}

const char* nearestKeyword(std::string_view unknown) {
    constexpr std::size_t kMostEdits = 2;
    // Longer words are no keyword's slip, and measuring them would cost their length squared.
    constexpr std::size_t kLongestCompared = 32;
    if (unknown.size() > kLongestCompared) return nullptr;
    const char* nearest = nullptr;
    std::size_t best = kMostEdits + 1;
    for (const Command& command : kCommands) {
        const std::size_t distance = editDistance(unknown, command.keyword, kMostEdits);
        if (distance < best && distance < std::strlen(command.keyword)) {
            best = distance;
            nearest = command.keyword;
        }
    }
    return nearest;
}

}  // namespace relam
