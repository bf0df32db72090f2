#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "relam/model/table.h"

namespace relam {

// Results written for pasting into a document: a Markdown pipe table and a LaTeX tabular.
// Every name and value is first put in its safe display form (see displaytext.h) line by line,
// then escaped, so that no value can start markup, end a cell or run a command.

// A GitHub-flavoured Markdown table: a header row, a rule `|---|`, one row per row. In a cell,
// a line break is written <br>; a backslash and the characters of inline markup (| * _ ` [ ] <
// > ~ &) are escaped with a backslash, and so are #, + and = at a cell's start and a - there
// that starts no number.
void writeMarkdown(std::ostream& out, const Table& table);
// The text of one Markdown cell.
std::string markdownCell(std::string_view text);

// A `tabular` environment, one left-aligned column per attribute, \hline around the header and
// at the end. In a cell, \ { } $ & # ^ _ % ~ < > | are written as LaTeX commands or escaped, and
// a value of several lines becomes a \shortstack of them.
void writeLatex(std::ostream& out, const Table& table);
// The text of one LaTeX cell.
std::string latexCell(std::string_view text);

}  // namespace relam
