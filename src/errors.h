#pragma once

#include <string>

#include "exception.h"

// Every report that relam raises, one named constructor each: the class, the function and the
// reason of a failure are written here once, so that a search for a constructor's name finds
// every place that raises it. Each comment gives the reason text.
namespace errors {

// "Can't open file: '<name>'!", raised by the Scribe function `function`.
Exception cantOpenFile(const std::string& function, const std::string& name);
// "Can't write file: '<name>'!"
Exception cantWriteFile(const std::string& name);

// The SQL translation. Class "Sql", function "std::string translateToSql(...)".
// "Can't write a <what> holding <holding> in SQL!"
Exception sqlUnwritableText(const std::string& what, const std::string& holding);
// "Can't write the table '<name>' in SQL: it has no attributes!"
Exception sqlTableWithoutAttributes(const std::string& name);
// "Can't write the table '<name>' in SQL: it has two attributes named '<attribute>'!"
Exception sqlRepeatedColumn(const std::string& name, const std::string& attribute);

}  // namespace errors

// The full expression language.
namespace errors {

// "Syntax error at <where>: <what>", where is "column N" or "line L, column N".
Exception syntaxError(const std::string& where, const std::string& what);

}  // namespace errors
