#include "errors.h"

namespace errors {

Exception cantOpenFile(const std::string& function, const std::string& name) {
    return Exception("Scribe", function, "Can't open file: '" + name + "'!");
}

Exception cantWriteFile(const std::string& name) {
    return Exception("Scribe", "void save(std::string)", "Can't write file: '" + name + "'!");
}

// The SQL translation.

namespace {
const char* const kSqlFunction = "std::string translateToSql(...)";
}  // namespace

Exception sqlUnwritableText(const std::string& what, const std::string& holding) {
    return Exception("Sql", kSqlFunction,
                     "Can't write a " + what + " holding " + holding + " in SQL!");
}

Exception sqlTableWithoutAttributes(const std::string& name) {
    return Exception("Sql", kSqlFunction,
                     "Can't write the table '" + name + "' in SQL: it has no attributes!");
}

Exception sqlRepeatedColumn(const std::string& name, const std::string& attribute) {
    return Exception("Sql", kSqlFunction,
                     "Can't write the table '" + name + "' in SQL: it has two attributes named '" +
                         attribute + "'!");
}

}  // namespace errors

// The full expression language.
namespace errors {

Exception syntaxError(const std::string& where, const std::string& what) {
    return Exception("Solution", "void interpret(std::string)",
                     "Syntax error at " + where + ": " + what);
}

}  // namespace errors
