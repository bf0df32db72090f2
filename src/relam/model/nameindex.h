#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/keyedhash.h"

namespace relam {

// The position of the first entry of each name in a schema, for code that looks up many names:
// the same answers as Attributes::indexOf, each in constant time.
class NameIndex {
  public:
    explicit NameIndex(const Attributes& schema);

    // The position of the first entry named `name`; -1 when there is none.
    int indexOf(const std::string& name) const;
    // The schema's names in order, for a report of a name that is not among them.
    const std::vector<std::string>& names() const { return ordered; }

  private:
    std::unordered_map<std::string, int, TextHash> first;
    std::vector<std::string> ordered;
};

}  // namespace relam
