#pragma once

#include <sstream>
#include <string>

#include "relam/files/csv.h"

// Reading and writing CSV through strings, for the CSV tests.
namespace relam::test {

inline Table readCsvText(const std::string& text, const std::string& name = "T") {
    std::istringstream in(text);
    return readCsv(in, name);
}

inline std::string writeCsvText(const Table& table) {
    std::ostringstream out;
    writeCsv(out, table);
    return out.str();
}

}  // namespace relam::test
