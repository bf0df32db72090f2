#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

// The program interface of the full language, for every front end: parse a text of statements
// once, then evaluate it over a database, optionally watching each operator's result.
namespace relam {

// A parsed program: its statements in text order, each an optional assigned name and the
// syntax tree of its expression (see expressionparser.h).
struct Program {
    std::vector<Statement> statements;
};

// Parses the full language, brackets optional on every keyword, statements separated by ";"
// or line ends, "--" comments allowed. `firstLine` and `firstColumn` say where the text's first
// byte stands (as the shell's statement reader tells), for the positions of syntax errors and
// of the statements. Raises the first syntax error, then the first parameter that its command
// cannot read (a condition, a grouping...), so that both come before any table is needed;
// nothing is looked up.
Program parseProgram(const std::string& text, int firstLine = 1, int firstColumn = 1);

// The statements of a program as parseProgram reads them, without raising the parameters that
// could not be read: the bracketed language, or the textbook notation where it refuses the text
// or took an operator of the notation for part of a table name. A text that neither reads raises
// the bracketed language's report, unless the notation's names a textbook form used wrongly, or,
// with `notationMayTellMore` (the forms that talk with a person), the notation read further
// into a text the bracketed language took for an unknown keyword.
std::vector<Statement> readStatements(std::string_view text, int firstLine = 1, int firstColumn = 1,
                                      bool notationMayTellMore = false);

// Evaluates the statements in order over `database`. Each statement has its tables looked up
// (left to right at any depth) just before it is evaluated, so it sees the assignments before
// it. An assignment stores its table in `database` under its name, hiding an input table of
// that name for later statements and later calls (so a shell can keep it). Returns the value of
// the last statement: for an assignment the table assigned, named by it; otherwise the table
// named as the language names it (its generated name, or the table's own name; a name longer
// than kLongestGeneratedName is cut and ends in "..."). An error raises and ends the program;
// the assignments made before it stay. The observer, when given, is told of every statement's
// start and end and of every step.
Table evaluateProgram(const Program& program, Database& database,
                      EvaluationObserver* observer = nullptr);

}  // namespace relam
