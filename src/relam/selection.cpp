/*
 * Selects the rows of a table that a condition read from the parameter matches; with l set, the
 * result's name records the call.
 */
#include "relam/tableaction.h"

#include <vector>

#include "relam/condition.h"
#include "relam/operatorcommon.h"

namespace relam {

Table select(const Table& t, std::string parameter, bool l) {
    Condition condition(parameter, t.schema());
    std::string name = l ? "select(" + t.getName() + ", " + parameter + ")" : t.getName();

    std::vector<int> kept;
    if (!condition.keepsEveryRow()) {
        for (int i = 0; i < t.getRowNumber(); ++i) {
            if (condition.matches(t.rowValues(i))) kept.push_back(i);
        }
    }
    // Checked again since an all-keeping condition skips the scan and leaves kept empty.
    if (condition.keepsEveryRow() || static_cast<int>(kept.size()) == t.getRowNumber()) {
        Table result = t;
        result.setName(std::move(name));
        return result;
    }

    return rowsAt(t, kept, std::move(name), t.schema());
}

}  // namespace relam
