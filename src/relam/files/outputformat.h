#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "relam/files/nulltext.h"
#include "relam/model/table.h"

namespace relam {

// The ways a result table can be shown. Every one ends its lines with LF and writes NULL as
// `NULL`, but CSV (see writeCsv), unless a NULL text is given.
enum class OutputFormat {
    // Aligned columns for a person at a terminal, like a SQL shell:
    //      id | name
    //     ----+------
    //      1  | Anna
    //     (1 row)
    // Cells are left-aligned and separated by " | "; the last cell of a line is not padded. A
    // rule line of `-` (with `+` under each separator) follows the header, and a last line
    // gives the row count, "(1 row)" or "(N rows)". Names and values are shown in their safe
    // display form (see displaytext.h); widths count code points.
    Table,
    // RFC 4180 with a header record, quoting only where needed (see writeCsv in csv.h).
    Csv,
    // A header line of the attribute names, then one line per row, fields separated by TAB.
    // Like PostgreSQL's text format, a backslash, TAB, LF and CR in a name or value are written
    // \\, \t, \n and \r, so every line is one record and every TAB a separator.
    Tsv,
    // A relam input file that reads back to the same table: the line `select[](result)`, an
    // empty line, the heading `result(attribute type, ...)`, one line per row with values
    // separated by ",", and an empty line. A name or value that the format cannot hold (see
    // writeTable) is refused before anything is written.
    Relam,
    // A Markdown pipe table, for notes and sheets (see markupformats.h).
    Markdown,
    // A LaTeX tabular, for slides and papers (see markupformats.h).
    Latex,
};

// The format a result is shown in unless another is asked for.
constexpr OutputFormat kDefaultOutputFormat = OutputFormat::Table;

// The format called `name` ("table", "csv", "tsv", "relam", "markdown" or "latex", exactly);
// nothing for any other name. These names are spelled only here: every help text and report lists
// them with outputFormatNames.
std::optional<OutputFormat> findOutputFormat(std::string_view name);
// The format called `name`; raises an Exception of class "OutputFormat" naming the known
// formats when there is none.
OutputFormat outputFormatNamed(const std::string& name);
// The name of `format`, as findOutputFormat takes it.
std::string_view outputFormatName(OutputFormat format);
// Every format's name, in a fixed order, separated by `separator` and, before the last one, by
// `lastSeparator`; the default format's name is followed by `defaultMark`:
// outputFormatNames(", ", " or ", " (the default)") is "table (the default), csv, tsv, relam,
// markdown or latex".
std::string outputFormatNames(std::string_view separator, std::string_view lastSeparator,
                              std::string_view defaultMark = {});

// Writes `table` to `out` in `format`, NULL spelled as `nullText` says. The relam format refuses,
// naming the attribute and the row (from 1), a value holding `,`, LF or CR, an empty value alone
// in its row, a text equal to `nullText`, and an attribute name that is empty or holds `(`, `)`,
// `,`, a blank, LF or CR or a type that it cannot read back. CSV separates its fields by
// `csvDelimiter`.
void writeTable(std::ostream& out, const relam::Table& table, OutputFormat format,
                const NullText& nullText = NullText(), char csvDelimiter = ',');

}  // namespace relam
