#include "errors.h"

namespace errors {

Exception cantOpenFile(const std::string& function, const std::string& name) {
    return Exception("Scribe", function, "Can't open file: '" + name + "'!");
}

Exception cantWriteFile(const std::string& name) {
    return Exception("Scribe", "void save(std::string)", "Can't write file: '" + name + "'!");
}

Exception lineTooLong(std::size_t line, std::size_t bytes) {
    std::string limit = bytes % (std::size_t{1} << 20) == 0
                            ? std::to_string(bytes >> 20) + " MiB"
                            : std::to_string(bytes) + " bytes";
    return Exception("Scribe", "void load(std::string)",
                     "Line " + std::to_string(line) + " is longer than " + limit + "!");
}

}  // namespace errors
