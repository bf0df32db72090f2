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

}  // namespace errors

// The full expression language.
namespace errors {

// "Syntax error at <where>: <what>", where is "column N" or "line L, column N".
Exception syntaxError(const std::string& where, const std::string& what);

}  // namespace errors
