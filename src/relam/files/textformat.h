#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "relam/files/nulltext.h"
#include "relam/model/data.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

namespace relam {

class TextCursor;

// The text format of relam's files, apart from where the text comes from or goes to.
//
// An input: line 1 is the expression, line 2 is thrown away, then table blocks, each a header
// line, one line per row with values separated by ",", and an empty line. A header is the
// table name (everything before the first "("), "(", attributes separated by ",", and ")" at
// the line's end; an attribute is a name, blanks and a type (the rest of the attribute, blanks
// inside kept). Blanks around the commas and parentheses are dropped; only the space is a
// blank. Values are taken exactly as written, blanks included, and always as text. Blank lines
// before a header are skipped, a carriage return before a line feed is dropped from the lines
// that are parsed, and a UTF-8 byte-order mark at the start is skipped.
//
// A table in a result file: its header "name(attr type, attr type)", one line per row with the
// values separated by ", ", and an empty line.

// Reads a whole input from `in`, adding its table blocks to `db` in file order; returns the
// expression. Stops at the first error, which it raises: the malformed-header report (class
// "Scribe") naming the line, or the width error of Table::setRow for a row line whose value
// count is not its table's. The blocks before the error stay in `db`. A value equal to
// `nullText`, when one is given, is NULL; without one every value is a text, the empty one too.
std::string readInput(TextCursor& in, Database& db, const NullText& nullText = NullText());

// readInput() over a whole text, which the arena holds for the values that point into it.
std::string readInput(std::shared_ptr<const std::string> text, Database& db);

// The empty table that a header line declares; raises the malformed-header report, naming
// `lineNumber`, for a line that is not a header.
Table readHeader(std::string_view header, std::size_t lineNumber);

// Replaces `row` with the values of one row line. The values are built in place so that the
// table can take them over without a copy.
void readRow(std::string_view line, std::vector<Data>& row);

// Writes `table` as a result file holds it.
void writeTable(std::ostream& out, const Table& table);

}  // namespace relam
