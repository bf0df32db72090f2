#include "relam/expression/commands.h"

#include "relam/expression/resultnames.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

// In lookup order: the first keyword equal to a node's command decides.
const std::vector<Command> kCommands = {
    {"rename", 1, ParameterKind::Text, Naming::Parameter, "",
     [](const Table& l, const Table*, const std::string& p) { return relam::rename(l, p, true); }},
    {"project", 1, ParameterKind::NameList, Naming::WithParameter, heads::kProjection,
     [](const Table& l, const Table*, const std::string& p) {
         return relam::projection(l, p, true);
     }},
    {"select", 1, ParameterKind::Text, Naming::WithParameter, heads::kSelect,
     [](const Table& l, const Table*, const std::string& p) { return relam::select(l, p, true); }},
    {"product", 2, ParameterKind::None, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string&) {
         return relam::product(l, *r, true);
     }},
    {"union", 2, ParameterKind::None, Naming::WithOperands, heads::kUnion,
     [](const Table& l, const Table* r, const std::string&) { return relam::uni(l, *r, true); }},
    {"minus", 2, ParameterKind::None, Naming::WithOperands, heads::kMinus,
     [](const Table& l, const Table* r, const std::string&) { return relam::minus(l, *r, true); }},
    {"divide", 2, ParameterKind::None, Naming::WithOperands, heads::kDivide,
     [](const Table& l, const Table* r, const std::string&) { return relam::divide(l, *r, true); }},
    {"cut", 2, ParameterKind::None, Naming::WithOperands, heads::kCut,
     [](const Table& l, const Table* r, const std::string&) { return relam::cut(l, *r, true); }},
    {"join", 2, ParameterKind::None, Naming::ReadsNamesUnlessCommon, heads::kJoin,
     [](const Table& l, const Table* r, const std::string&) { return relam::join(l, *r, true); }},
    {"tetajoin", 2, ParameterKind::Text, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string& p) {
         return relam::tetaJoin(l, *r, p, true);
     }},
    {"halfjoin", 2, ParameterKind::None, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string&) {
         return relam::halfJoin(l, *r, true);
     }},
};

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

}  // namespace relam
