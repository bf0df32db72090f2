#pragma once

#include <exception>
#include <string>
#include <variant>

#include "relam/operators/tableaction.h"

namespace relam {

// How a command's parameter is read.
enum class ParameterKind {
    None,       // only "[]" or no brackets
    Condition,  // a condition (condition.h)
    Names,      // names separated by "," (projection.h)
    Renaming,   // a table's new name, or attribute renamings (attributerename.h)
    Grouping,   // grouping attributes and aggregates (grouping.h)
    SortKeys,   // sort keys (sorting.h)
    RowLimit,   // a number of rows (rowlimit.h)
};

// A command's parameter, read once when the program is parsed: its text as the command reads
// it, which also names the result, and the value read from it.
struct Parameter {
    std::string text;
    Position at;  // of the text's first character
    std::variant<std::monostate, ConditionTree, ProjectionList, Renaming, Grouping, SortKeys,
                 RowLimit>
        value;
    // The report of a text that could not be read; set, `value` is empty. It is raised where the
    // program's reader says: at once by the workbench, at evaluation by the file form, whose
    // order of reports is older than reading parameters early.
    std::exception_ptr error;

    bool empty() const { return text.empty(); }
};

// Reads `text` as a parameter of `kind`; `locator` tells where its characters stand. A report of
// the operators' reading is kept in the parameter, not raised.
Parameter readParameter(ParameterKind kind, std::string text, SourceLocator& locator);
// The same for a text that stands alone, in no program's text: its parts have no known
// position, and its reports are not placed.
Parameter readParameter(ParameterKind kind, std::string text);

}  // namespace relam
