/*
 * Maps each schema name to its first position under the process's keyed hash, and keeps the names
 * in order, so indexOf answers like Attributes::indexOf without a scan.
 */
#include "relam/model/nameindex.h"

namespace relam {

NameIndex::NameIndex(const Attributes& schema) {
    const std::vector<Attribute>& entries = schema.entries();
    first.reserve(entries.size());
    ordered.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // emplace keeps the earlier position of a repeated name.
        first.emplace(entries[i].getSecond(), static_cast<int>(i));
        ordered.push_back(entries[i].getSecond());
    }
}

int NameIndex::indexOf(const std::string& name) const {
    auto found = first.find(name);
    return found == first.end() ? -1 : found->second;
}

}  // namespace relam
