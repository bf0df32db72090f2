#pragma once

#include <optional>
#include <string>

#include "relam/expression/commands.h"

namespace relam::sql {

// The operators that the query writer translates, one for each SQL shape they take.
enum class Operation {
    Project,
    Select,
    RenameTable,
    RenameAttributes,
    Sort,
    Product,
    ThetaJoin,
    Union,
    Minus,
    Cut,
    Divide,
    Join,
    SemiJoin,
    AntiJoin,
    LeftJoin,
    RightJoin,
    FullJoin,
    Group,
};

// The operation of `command` applied with `parameter`: an alias's is its command's, a rename
// of attributes and a join with a condition are told apart from their plain forms. Empty for
// a command that has no translation.
std::optional<Operation> operationOf(const Command& command, const std::string& parameter);

}  // namespace relam::sql
