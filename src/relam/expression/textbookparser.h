#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "relam/expression/expressionparser.h"

namespace relam {

// The textbook notation: unary operators before their operand with a bare, subscripted
// (`_{...}`) or bracketed parameter, infix binary operators, any spelling of lexer.h's symbols
// and words. It reads to the same statements as the bracketed language, so a program in it is
// evaluated, traced and translated alike.
//
// Precedence (RelaX's), every binary operator associating to the left:
//   1 (tightest)  π σ ρ γ τ δ, before their operand
//   2             × ⋈ and the θ-joins, ⟕ ⟖ ⟗ ⋉ ⋊ ▷ ÷
//   3             ∩
//   4 (loosest)   ∪ −
// Operator words, "and or not", "asc desc", aggregate names and "is null" are read in any
// letter case; names keep theirs. A keyword counts only as a whole word; a relation named like
// one is written in double quotes ("x"). The call form of the bracketed language,
// keyword[param](operands), with its exact keywords, may stand for any operand.
//
// Raises Exception (class "Solution") when the text is not in the notation; the callers report
// the bracketed language's own error instead unless the report is a hint about a textbook form
// used wrongly (a bare condition that may be a relation), which sets `hint` when given.
std::vector<Statement> parseTextbook(std::string_view text, int firstLine = 1, int firstColumn = 1,
                                     bool* hint = nullptr);

// Where the statements of a program end, as the notation reads it: the offsets in `text` of
// the ";" that end statements, in order, up to the first statement that does not read, which
// starts at `unread` (the text's size when every statement reads). A ";" may stand within a
// statement ("γ city; count(*) -> n (R)"): the shell cuts its input with this so that its
// statements are those of a program given whole.
struct StatementEnds {
    std::vector<std::size_t> ends;
    std::size_t unread = 0;
};
StatementEnds findStatementEnds(std::string_view text);

// Whether a table name of the statements is not a plain name (letters, digits, "_", not
// starting with a digit) and holds blanks or an operator of the notation: the bracketed
// language then may have read an operator of the notation as part of a table name ("S ⋈ SP",
// "S - SP"). A name without either ("my-table") is the table's as it always was.
bool namesAnOddTable(const std::vector<Statement>& statements);

// Whether `text` holds an operator of the notation: one of its symbols, or a word that is one
// of its keywords ("S ⋈ SP", "τ sid assc S", "S natural join SP").
bool holdsTheNotation(std::string_view text);

// Whether a table name of the statements that is not a plain name holds an operator of the
// notation: the bracketed language read a text in the notation as a table's name.
bool namesTheNotation(const std::vector<Statement>& statements);

}  // namespace relam
