#pragma once

#include <cstddef>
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

// "Line <line> is longer than <N> MiB!" (or "<N> bytes!"), raised while the input is read.
Exception lineTooLong(std::size_t line, std::size_t bytes);

// The workbench: the command-line forms that evaluate a program over FILEs, and the shell.

// "Can't name a table after file: '<name>'!": a CSV file named only ".csv".
Exception csvFileWithoutName(const std::string& file);
// "Table '<table>' of file '<file>' has the name of a table already loaded!"
Exception tableNameTaken(const std::string& file, const std::string& table);
// "The result file is an input file: '<name>'!": -o would replace what it reads.
Exception resultFileIsInput(const std::string& name);
// "Program file longer than <limit> bytes: '<name>'!"
Exception programFileTooLong(const std::string& name, std::size_t limit);
// "Can't read file: '<name>'!"
Exception cantReadFile(const std::string& function, const std::string& name);

}  // namespace errors

// The full expression language.
namespace errors {

// "Syntax error at <where>: <what>", where is "column N" or "line L, column N".
Exception syntaxError(const std::string& where, const std::string& what);

}  // namespace errors
