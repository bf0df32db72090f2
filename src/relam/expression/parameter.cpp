#include "relam/expression/parameter.h"

#include <utility>

#include "exception.h"

namespace relam {

Parameter readParameter(ParameterKind kind, std::string text, SourceLocator& locator) {
    Parameter parameter;
    parameter.at = locator.at(0);
    try {
        switch (kind) {
            case ParameterKind::None:
                break;
            case ParameterKind::Condition:
                parameter.value = readCondition(text, locator);
                break;
            case ParameterKind::Names: {
                ProjectionList list = readProjectionList(text, locator);
                // The names without the blanks around them, as the projection names its result.
                text = list.text;
                parameter.value = std::move(list);
                break;
            }
            case ParameterKind::Renaming:
                parameter.value = readRenaming(text, locator);
                break;
            case ParameterKind::Grouping:
                parameter.value = readGrouping(text, locator);
                break;
            case ParameterKind::SortKeys:
                parameter.value = readSortKeys(text, locator);
                break;
            case ParameterKind::RowLimit:
                parameter.value = readRowLimit(text);
                break;
        }
    } catch (const Exception& e) {
        // Placed at the parameter unless its reader placed it at the part that does not fit.
        parameter.error =
            std::make_exception_ptr(e.placedAt(parameter.at.line, parameter.at.column));
    }
    parameter.text = std::move(text);
    return parameter;
}

Parameter readParameter(ParameterKind kind, std::string text) {
    const std::string copy = text;
    // Not written in any program's text: its parts stand nowhere.
    SourceLocator locator(copy, Position{0, 1});
    return readParameter(kind, std::move(text), locator);
}

}  // namespace relam
