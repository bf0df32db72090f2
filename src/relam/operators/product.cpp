#include "relam/operators/tableaction.h"

#include <climits>

#include "errors.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

namespace relam {

Table product(const Table& t1, const Table& t2, bool l) {
    Table result(l ? callName(heads::kProduct, t1.getName(), t2.getName()) : std::string(),
                 qualifiedSchema(t1, t2));
    long long rows = static_cast<long long>(t1.getRowNumber()) * t2.getRowNumber();
    // A table counts its rows in an int; a product past that could never be held in memory.
    if (rows > INT_MAX) throw errors::productTooLarge();
    result.reserveRows(static_cast<int>(rows));
    addCombinations(t1, t2, result, [](const Data*) { return true; });
    return result;
}

}  // namespace relam
