#include "errors.h"

namespace errors {

Exception cantOpenFile(const std::string& function, const std::string& name) {
    return Exception("Scribe", function, "Can't open file: '" + name + "'!");
}

Exception cantWriteFile(const std::string& name) {
    return Exception("Scribe", "void save(std::string)", "Can't write file: '" + name + "'!");
}

}  // namespace errors

// The full expression language.
namespace errors {

Exception syntaxError(const std::string& where, const std::string& what) {
    return Exception("Solution", "void interpret(std::string)",
                     "Syntax error at " + where + ": " + what);
}

}  // namespace errors
