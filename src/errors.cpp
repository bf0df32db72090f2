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

// The workbench.

namespace {
const char kWorkbench[] = "Workbench";
}  // namespace

Exception csvFileWithoutName(const std::string& file) {
    return Exception(kWorkbench, "void loadTableFile(const std::string&)",
                     "Can't name a table after file: '" + file + "'!");
}

Exception tableNameTaken(const std::string& file, const std::string& table) {
    return Exception(
        kWorkbench, "void loadTableFile(const std::string&)",
        "Table '" + table + "' of file '" + file + "' has the name of a table already loaded!");
}

Exception resultFileIsInput(const std::string& name) {
    return Exception(kWorkbench, "int runWorkbench(const Invocation&)",
                     "The result file is an input file: '" + name + "'!");
}

Exception programFileTooLong(const std::string& name, std::size_t limit) {
    return Exception(
        kWorkbench, "std::string readProgramFile(const std::string&)",
        "Program file longer than " + std::to_string(limit) + " bytes: '" + name + "'!");
}

Exception cantReadFile(const std::string& function, const std::string& name) {
    return Exception(kWorkbench, function, "Can't read file: '" + name + "'!");
}

}  // namespace errors

// The full expression language.
namespace errors {

Exception syntaxError(const std::string& where, const std::string& what) {
    return Exception("Solution", "void interpret(std::string)",
                     "Syntax error at " + where + ": " + what);
}

}  // namespace errors
