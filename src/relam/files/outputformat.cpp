/*
 * Writes a result Table in one of the formats listed in kFormats, and maps those names to and from
 * OutputFormat. writeTable dispatches on the format: CSV goes to writeCsv, and Markdown and LaTeX
 * go to their own writers. The aligned table, TSV and relam writers here render each value through
 * renderValue and collect text in a BatchWriter, which writes in pieces of at least kBatchBytes.
 * The relam writer checks the whole table first and throws before any output if a name or value
 * could not be read back. The aligned writer passes over the rows twice, once for column widths
 * and once for the lines.
 */
#include "relam/files/outputformat.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "errors.h"
#include "relam/files/csv.h"
#include "relam/files/displaytext.h"
#include "relam/files/markupformats.h"
#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/row.h"
#include "relam/operators/nullvalue.h"

namespace relam {

namespace {

struct NamedFormat {
    std::string_view name;
    OutputFormat format;
};

// outputFormatNames lists the formats in this order, and lookups return the first matching entry.
constexpr NamedFormat kFormats[] = {
    {"table", OutputFormat::Table},       {"csv", OutputFormat::Csv},
    {"tsv", OutputFormat::Tsv},           {"relam", OutputFormat::Relam},
    {"markdown", OutputFormat::Markdown}, {"latex", OutputFormat::Latex},
};

constexpr std::size_t kBatchBytes = std::size_t{1} << 16;

// Collects output text and hands it to the stream in large pieces. What is collected after the
// last flush() is dropped, so that a rendering cut short by a failure ends at a line end.
class BatchWriter {
  public:
    // Reserving twice the batch size lets a batch that passes the threshold by one line usually
    // fit without regrowing.
    explicit BatchWriter(std::ostream& out) : out(out) { text.reserve(2 * kBatchBytes); }
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    std::string& buffer() { return text; }
    // Writes the collected text once there is enough of it.
    void lineDone() {
        // Called only after a whole line, so each write to the stream ends at a line end.
        if (text.size() >= kBatchBytes) flush();
    }
    void flush() {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }

  private:
    std::ostream& out;
    std::string text;
};

std::vector<std::string> attributeNames(const relam::Table& table) {
    std::vector<std::string> names;
    for (const Attribute& entry : table.getAttributes().getAttributes()) {
        names.push_back(entry.getSecond());
    }
    return names;
}

// The text of a value as every format shows it before escaping: NULL is `NULL` or `nullText`.
void renderValue(std::string& out, const Data& value, const NullText& nullText) {
    out.clear();
    // Without nullText, a NULL value also goes through appendTo.
    if (nullText && isNull(value)) {
        out += *nullText;
        return;
    }
    value.appendTo(out);
}

// Why a name of a heading cannot be read back from the relam format; empty when it can. `type`
// is whether it is an attribute's type, which may hold blanks and parentheses inside.
std::string relamNameFault(std::string_view name, bool type) {
    // The checks run in order, so the first fault found is the one reported. A type may contain
    // blanks and parentheses but may not start or end with a blank.
    if (name.empty()) return "an empty name";
    if (name.find_first_of("\r\n") != std::string_view::npos) return "a line break";
    if (name.find(',') != std::string_view::npos) return "a comma";
    if (type) {
        if (name.front() == ' ' || name.back() == ' ') return "a blank at an end of its type";
        return {};
    }
    if (name.find(' ') != std::string_view::npos) return "a blank";
    if (name.find_first_of("()") != std::string_view::npos) return "a parenthesis";
    return {};
}

// Why `text`, a value of a row `width` values wide, cannot be read back from the relam format;
// empty when it can.
std::string relamValueFault(std::string_view text, std::size_t width, const NullText& nullText,
                            bool null) {
    if (text.find(',') != std::string_view::npos) return "a comma";
    if (text.find_first_of("\r\n") != std::string_view::npos) return "a line break";
    // A row holding one empty value would be written as an empty line.
    if (width == 1 && text.empty()) return "an empty value alone in its row, an empty line";
    // A non-NULL value equal to the NULL text would read back as NULL; a NULL that is written as
    // that text is fine.
    if (!null && nullText && text == *nullText) return "a text that reads back as NULL";
    return {};
}

// Refuses what the relam format cannot hold, before a byte of it is written.
void checkRelam(const relam::Table& table, const NullText& nullText) {
    const std::vector<std::string> names = attributeNames(table);
    for (const Attribute& entry : table.getAttributes().getAttributes()) {
        std::string fault = relamNameFault(entry.getSecond(), false);
        // The attribute's second part is checked as a name, then its first part as a type; either
        // way, the error shows the second part.
        if (fault.empty()) fault = relamNameFault(entry.getFirst(), true);
        if (!fault.empty()) {
            std::string shown;
            appendDisplayText(shown, entry.getSecond());
            throw errors::relamFormatCannotHoldName(shown, fault);
        }
    }
    std::string value;
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Row row = table.getRow(r);
        const std::vector<Data>& values = row.values();
        if (values.empty()) throw errors::relamFormatCannotHoldName("", "a row without values");
        for (std::size_t c = 0; c < values.size(); ++c) {
            renderValue(value, values[c], nullText);
            const std::string fault =
                relamValueFault(value, values.size(), nullText, isNull(values[c]));
            if (fault.empty()) continue;
            std::string shown;
            appendDisplayText(shown, names[c]);
            // The row number in the message is 1-based: the first row, r = 0, is reported as 1.
            throw errors::relamFormatCannotHoldValue(shown, static_cast<std::size_t>(r) + 1, fault);
        }
    }
}

void writeRelam(std::ostream& out, const relam::Table& table, const NullText& nullText) {
    checkRelam(table, nullText);
    BatchWriter writer(out);
    std::string& text = writer.buffer();
    // A select line naming result, a blank line, then result( followed by getAttributesAsString()
    // as the heading, then one comma-separated line per row.
    text += "select[](result)\n\nresult(" + table.getAttributes().getAttributesAsString() + "\n";
    std::string value;
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Row row = table.getRow(r);
        for (std::size_t c = 0; c < row.values().size(); ++c) {
            if (c > 0) text.push_back(',');
            renderValue(value, row.values()[c], nullText);
            text += value;
        }
        text.push_back('\n');
        writer.lineDone();
    }
    // A final empty line follows the rows; only this flush writes the last partial batch.
    text.push_back('\n');
    writer.flush();
}

// Backslash is doubled so escapes stay unambiguous: a real tab in "a<tab>b" gives a\tb, while a
// literal backslash followed by t gives a\\tb.
void appendTsvField(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
}

void writeTsv(std::ostream& out, const relam::Table& table, const NullText& nullText) {
    BatchWriter writer(out);
    std::string& text = writer.buffer();
    // TSV has no up-front check because tab, CR, LF and backslash are all escaped.
    const std::vector<std::string> names = attributeNames(table);
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (c > 0) text.push_back('\t');
        appendTsvField(text, names[c]);
    }
    text.push_back('\n');
    std::string value;
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Row row = table.getRow(r);
        for (std::size_t c = 0; c < row.values().size(); ++c) {
            if (c > 0) text.push_back('\t');
            renderValue(value, row.values()[c], nullText);
            appendTsvField(text, value);
        }
        text.push_back('\n');
        writer.lineDone();
    }
    writer.flush();
}

// Appends one line of cells: each but the last padded to its column's width.
void appendAlignedLine(std::string& out, const std::vector<std::string>& cells,
                       const std::vector<std::size_t>& widths) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) out.push_back('|');
        out.push_back(' ');
        out += cells[c];
        // Pads by display width rather than bytes, to the column width plus one blank: width 5 and
        // cell "ab" get 4 blanks. The last cell is not padded, so no line has trailing blanks.
        if (c + 1 < cells.size()) out.append(widths[c] - displayWidth(cells[c]) + 1, ' ');
    }
    out.push_back('\n');
}

// The safe display form of every value of row r, in `cells`.
void displayRow(const relam::Table& table, int r, std::vector<std::string>& cells,
                const NullText& nullText) {
    const Row row = table.getRow(r);
    std::string value;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        renderValue(value, row.values()[c], nullText);
        cells[c].clear();
        appendDisplayText(cells[c], value);
    }
}

void writeAligned(std::ostream& out, const relam::Table& table, const NullText& nullText) {
    std::vector<std::string> header;
    for (const std::string& name : attributeNames(table)) {
        header.emplace_back();
        appendDisplayText(header.back(), name);
    }
    std::vector<std::size_t> widths;
    // Each column starts as wide as its header and grows to its widest value.
    for (const std::string& cell : header) widths.push_back(displayWidth(cell));
    // Widths first, then the lines: each row is made safe twice rather than the whole table
    // being held a second time.
    std::vector<std::string> cells(header.size());
    const int rows = table.getRowNumber();
    for (int r = 0; r < rows; ++r) {
        displayRow(table, r, cells, nullText);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            widths[c] = std::max(widths[c], displayWidth(cells[c]));
        }
    }
    BatchWriter writer(out);
    std::string& text = writer.buffer();
    appendAlignedLine(text, header, widths);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c > 0) text.push_back('+');
        // Each rule segment is width + 2, covering the leading blank and the pad blank of its
        // cell, and the segments are joined by + where the lines have |.
        text.append(widths[c] + 2, '-');
    }
    text.push_back('\n');
    for (int r = 0; r < rows; ++r) {
        displayRow(table, r, cells, nullText);
        appendAlignedLine(text, cells, widths);
        writer.lineDone();
    }
    // Footer such as "(1 row)" or "(0 rows)".
    text += "(" + std::to_string(rows) + (rows == 1 ? " row)\n" : " rows)\n");
    writer.flush();
}

}  // namespace

std::optional<OutputFormat> findOutputFormat(std::string_view name) {
    for (const NamedFormat& entry : kFormats) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

OutputFormat outputFormatNamed(const std::string& name) {
    std::optional<OutputFormat> format = findOutputFormat(name);
    if (format) return *format;
    // The name comes from the command line or the shell and is shown on a terminal.
    std::string shown;
    appendDisplayText(shown, name);
    // The list of valid names uses ", " both between names and before the last one.
    throw errors::unknownOutputFormat(shown, outputFormatNames(", ", ", "));
}

std::string_view outputFormatName(OutputFormat format) {
    for (const NamedFormat& entry : kFormats) {
        if (entry.format == format) return entry.name;
    }
    // Empty when the format has no entry in kFormats.
    return {};
}

std::string outputFormatNames(std::string_view separator, std::string_view lastSeparator,
                              std::string_view defaultMark) {
    std::string names;
    const std::size_t count = std::size(kFormats);
    for (std::size_t i = 0; i < count; ++i) {
        // lastSeparator goes only before the final name, so with ", " and " or " the list ends
        // "markdown or latex". defaultMark follows the entry equal to kDefaultOutputFormat.
        if (i > 0) names += i + 1 == count ? lastSeparator : separator;
        names += kFormats[i].name;
        if (kFormats[i].format == kDefaultOutputFormat) names += defaultMark;
    }
    return names;
}

void writeTable(std::ostream& out, const relam::Table& table, OutputFormat format,
                const NullText& nullText, char csvDelimiter) {
    switch (format) {
        case OutputFormat::Table:
            writeAligned(out, table, nullText);
            return;
        case OutputFormat::Csv:
            // Only CSV uses csvDelimiter, and the Markdown and LaTeX writers receive no nullText.
            writeCsv(out, table, nullText, csvDelimiter);
            return;
        case OutputFormat::Tsv:
            writeTsv(out, table, nullText);
            return;
        case OutputFormat::Relam:
            writeRelam(out, table, nullText);
            return;
        case OutputFormat::Markdown:
            writeMarkdown(out, table);
            return;
        case OutputFormat::Latex:
            writeLatex(out, table);
            return;
    }
}

}  // namespace relam
