#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "relam/files/nulltext.h"
#include "relam/model/table.h"

namespace relam {

// Tables in comma-separated values (RFC 4180).
//
// What is read: records end at LF, CRLF or a lone CR; fields are separated by `,`; a field
// that starts with `"` is quoted and may hold commas, line breaks (kept byte for byte, CRLF
// included) and quotes written twice (`""`). Everything else is taken exactly as written:
// blanks around a field belong to it, and a `"` inside a field that did not start with one is
// an ordinary character. A UTF-8 byte-order mark at the very start is skipped, other bytes pass
// through unchanged whether or not they are UTF-8. Empty lines (outside a quoted field) are
// skipped anywhere, so a record of one empty field must be written `""`.

// Reads a table named `name` from `in`: the first record names the attributes, each of type
// `string`; every later record is a row of values. An unquoted field is NULL when it is empty, or
// when it equals `nullText` where one is given (an empty one is then the empty text); every other
// field is a text, `""` the empty one. The rows form a set: a repeated record is kept once, in
// the place it first appeared.
//
// Raises an Exception of class "Csv", whose reason names the record (the header is record 1)
// and the line it starts on, when the input has no record at all, when a header field is empty
// or names an attribute already named (as soon as it is read), when the header has more than
// 65,536 fields, when a record has more or fewer fields than the header,
// when a quoted field is not closed before the end of the input, when anything but `,` or the
// end of the line follows a closing quote, when a record is longer than 256 MiB, and when reading
// the stream fails. Memory grows with the input only: nothing is read ahead beyond one block,
// and the fields of an overlong record past the header's count are counted, not kept.
Table readCsv(std::istream& in, const std::string& name, const NullText& nullText = NullText());

// How else a CSV input may be read.
struct CsvReading {
    // The one character between fields, ',' unless --csv-delimiter says otherwise; never a
    // quote, CR or LF (the command line refuses them).
    char delimiter = ',';
    // Told of a header that reads but likely not as meant, when given: one field holding ';'
    // (a file separated by ';' read with ','), and each name that a program cannot name as
    // written (holding a blank, a quote, a bracket, a separator of the languages or a control
    // character), shown in its terminal-safe form.
    std::function<void(const std::string& warning)> warn;
};
// readCsv, as `reading` says.
Table readCsv(std::istream& in, const std::string& name, const NullText& nullText,
              const CsvReading& reading);

// Writes `table` to `out`: a header record of the attribute names, then one record per row in
// the table's order, each ended by LF. A field is quoted only where reading it back needs it:
// when it holds `,`, `"`, CR or LF (quotes inside are doubled), when it is the only field of
// its record and empty (an empty line would be skipped), and when it is the first field of the
// header and starts with a byte-order mark. Blanks are never a reason to quote, since the
// reader keeps them. NULL is written as readCsv reads it with the same `nullText`: an unquoted
// empty field, or `nullText` unquoted; so the empty text is written `""`, and a text equal to
// `nullText` is quoted. (A NULL alone in its record makes an empty line, which reads as no row.)
// With another `delimiter`, fields are separated by it, and a field holding it is quoted.
void writeCsv(std::ostream& out, const Table& table, const NullText& nullText = NullText(),
              char delimiter = ',');

}  // namespace relam
