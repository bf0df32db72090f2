/*
 * Turns a command into the operation the query writer translates: its keyword, or the keyword it
 * is an alias of, is looked up in a fixed table, and the parameter then picks a rename of
 * attributes over a rename of the table and a theta join over a plain join.
 */
#include "relam/sql/sqloperation.h"

#include <map>

#include "relam/operators/attributerename.h"

namespace relam::sql {

std::optional<Operation> operationOf(const Command& command, const std::string& parameter) {
    static const std::map<std::string, Operation> kOperations = {
        {"project", Operation::Project},
        {"select", Operation::Select},
        {"rename", Operation::RenameTable},
        {"sort", Operation::Sort},
        {"product", Operation::Product},
        {"tetajoin", Operation::ThetaJoin},
        {"union", Operation::Union},
        {"minus", Operation::Minus},
        {"cut", Operation::Cut},
        {"divide", Operation::Divide},
        {"join", Operation::Join},
        {"halfjoin", Operation::SemiJoin},
        {"antijoin", Operation::AntiJoin},
        {"leftjoin", Operation::LeftJoin},
        {"rightjoin", Operation::RightJoin},
        {"fulljoin", Operation::FullJoin},
        {"group", Operation::Group},
    };
    // An alias is looked up by the command it stands for, so both get one operation; a keyword
    // missing from the table gives an empty result.
    auto found = kOperations.find(command.aliasOf != nullptr ? command.aliasOf : command.keyword);
    if (found == kOperations.end()) return std::nullopt;
    Operation operation = found->second;
    if (operation == Operation::RenameTable && renamesAttributes(parameter))
        return Operation::RenameAttributes;
    // The bow tie with a condition is the theta join.
    if (operation == Operation::Join && !parameter.empty()) return Operation::ThetaJoin;
    return operation;
}

}  // namespace relam::sql
