#pragma once

#include "relam/model/data.h"

namespace relam {

// Whether `d` is NULL: no value at all, as the outer joins pad with and empty aggregates give.
inline bool isNull(const Data& d) {
    return !d.isText() && d == Data();
}

}  // namespace relam
