#pragma once

#include <ostream>
#include <string>

#include "relam/expression/program.h"
#include "relam/files/explain/explanation.h"

// The pictures of an evaluation. Every name, parameter and value passes through the safe
// display form (displaytext.h) and then through the escaping of the picture's language, so
// that nothing in a program or a table can become markup, a command or a script.
namespace relam {

// The operator tree of the program's value (explanation.roots.front()), one line a node:
// operator and parameter as written, attributes and row count, drawn with box-drawing
// characters, or with ASCII characters and the ASCII keywords when `ascii`.
void writeTextTree(std::ostream& out, const Explanation& explanation, bool ascii);

// The program as LaTeX math in textbook symbols, a line of an align* a statement. Its first
// lines are a comment that lists the preamble it needs.
void writeLatexProgram(std::ostream& out, const Program& program);

// The operator tree as a TikZ picture, each node with its symbol, parameter, attributes
// and row count; the same preamble comment first.
void writeLatexTree(std::ostream& out, const Explanation& explanation);

// Every tree of the explanation as one Graphviz digraph.
void writeDot(std::ostream& out, const Explanation& explanation);

// One self-contained page: the program, its trees, and each node's table (its first rows and
// count), shown when the node is clicked. `report`, when not empty, is the failure's report,
// shown with the failed node highlighted.
void writeHtml(std::ostream& out, const Explanation& explanation, const std::string& programText,
               const std::string& report);

// The label of a node as the user wrote it: keyword and parameter, or a table's name; with
// `ascii`, a keyword spelled in symbols is spelled in its command's ASCII word. Not escaped.
std::string nodeOperatorText(const ExplainNode& node, bool ascii);
// "1 row", "2 rows".
std::string rowCountText(int rows);
// The node's attribute names, separated by ", ". Not escaped.
std::string attributeListText(const ExplainNode& node);

}  // namespace relam
