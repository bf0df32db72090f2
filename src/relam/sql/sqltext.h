#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of SQL text that the translation writes over and over, in the one form that
// SQLite 3, DuckDB and PostgreSQL all read. Every text taken from the user's input passes
// through quoteIdentifier or quoteText, so that no input can change the script's structure.
namespace relam::sql {

// `name` as a delimited identifier: in double quotes, each '"' doubled. Raises (errors::
// sqlUnwritableText) for a NUL byte, which no engine holds in a name and which the sqlite3
// shell would take as the end of its input line, for a carriage return, which a shell's line
// reading drops before a line feed and which an identifier cannot be split around, and for
// the empty name, which SQL lacks.
std::string quoteIdentifier(std::string_view name);
// `text` as a string literal: in single quotes, each "'" doubled; a text with a carriage
// return before its end as a parenthesized concatenation (`||`) of such literals, each CR the
// last byte of its literal, so that no line reading of a client can drop it. Raises for a NUL
// byte, as quoteIdentifier does. Other bytes are written as they are, invalid UTF-8 included.
std::string quoteText(std::string_view text);

// A condition true when the text `value` (an SQL expression that is not NULL) reads wholly as
// a decimal number: an optional sign, then digits with at most one "." among them, at least
// one digit. Built from ltrim, replace, substr and LIKE, which all three engines have alike.
std::string isNumber(const std::string& value);
// `value`, known to read as a decimal number, as an SQL number (DOUBLE PRECISION).
std::string asNumber(const std::string& value);
// The decimal number `text` (which reads wholly as one) as an SQL number constant, written in
// the plainest form, so that every engine's cast reads it.
std::string numberConstant(std::string_view text);

// A number that SQL computed (an average, a sum with fractions) as text, without the ".0" that
// some engines write after an integral value.
std::string numberAsText(const std::string& number);

// The column at `position` of the rows aliased `alias`: "alias.c<position>".
std::string column(const std::string& alias, int position);
// The columns at `positions` of the rows aliased `alias`, in that order, separated by ", ";
// empty for no positions.
std::string columns(const std::string& alias, const std::vector<int>& positions);
// The positions 0 to `width` - 1 in order. Requires `width` >= 0.
std::vector<int> upTo(int width);
// `items` in order with `separator` between each two; empty for no items.
std::string joinTexts(const std::vector<std::string>& items, const std::string& separator);

}  // namespace relam::sql
