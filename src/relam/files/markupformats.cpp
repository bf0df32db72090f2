/*
 * Writes a Table as a Markdown pipe table or a LaTeX tabular. eachLine walks the header names and
 * then every row, turning each text into a cell through markdownCell or latexCell. It hands each
 * finished line to a writer that adds that format's separators. Each cell first splits its text
 * into displayable lines, escapes each line for its format, then joins the lines with that
 * format's line break.
 */
#include "relam/files/markupformats.h"

#include <cctype>
#include <vector>

#include "relam/files/displaytext.h"
#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/row.h"

namespace relam {

namespace {

// The lines of `text`, split at LF, CR LF and CR, each in its safe display form.
std::vector<std::string> displayLines(std::string_view text) {
    // Starts with one empty line, so an empty text gives one empty cell. A trailing break adds a
    // final empty line, so "a\n" gives "a" and "".
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        appendDisplayText(lines.back(), text.substr(i, end - i));
        if (end == text.size()) break;
        // A CR directly followed by LF counts as one break, and a lone CR or LF as one too, so
        // "a\r\nb\rc" gives three lines.
        i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        lines.emplace_back();
    }
    return lines;
}

std::string escapeMarkdownLine(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        bool escape = false;
        switch (c) {
            case '\\':
            case '|':
            case '*':
            case '_':
            case '`':
            case '[':
            case ']':
            case '<':
            case '>':
            case '~':
            case '&':
                escape = true;
                break;
            case '#':
            case '+':
            case '=':
                // Escaped only at a line's start, where these could begin a heading, a list item
                // or an underline.
                escape = i == 0;
                break;
            case '-':
                // A leading - is escaped unless a digit or a dot follows it, so "-5" and "-.5"
                // stay as written while "- x" becomes "\- x".
                escape = i == 0 && !(i + 1 < line.size() &&
                                     (std::isdigit(static_cast<unsigned char>(line[i + 1])) ||
                                      line[i + 1] == '.'));
                break;
            default:
                break;
        }
        if (escape) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string escapeLatexLine(const std::string& line) {
    std::string out;
    // Special characters become escapes or text commands, and a tab becomes a blank.
    for (char c : line) {
        switch (c) {
            case '\\':
                out += "\\textbackslash{}";
                break;
            case '{':
            case '}':
            case '$':
            case '&':
            case '#':
            case '_':
            case '%':
                out.push_back('\\');
                out.push_back(c);
                break;
            case '^':
                out += "\\textasciicircum{}";
                break;
            case '~':
                out += "\\textasciitilde{}";
                break;
            case '<':
                out += "\\textless{}";
                break;
            case '>':
                out += "\\textgreater{}";
                break;
            case '|':
                out += "\\textbar{}";
                break;
            case '\t':
                out.push_back(' ');
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> names(const Table& table) {
    std::vector<std::string> result;
    for (const Attribute& entry : table.getAttributes().getAttributes())
        result.push_back(entry.getSecond());
    return result;
}

// Writes the header and every row of `table`, each cell made by `cell`, through `writeRow`.
template <typename Cell, typename WriteRow>
void eachLine(const Table& table, Cell cell, WriteRow writeRow) {
    // The header cells are escaped once, and the vector is then reused for each row with its width
    // set by the header.
    std::vector<std::string> cells;
    for (const std::string& name : names(table)) cells.push_back(cell(name));
    writeRow(cells, true);
    std::string value;
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Row row = table.getRow(r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            value.clear();
            // Values come from Data::appendTo, with no NULL text applied here.
            row.values()[c].appendTo(value);
            cells[c] = cell(value);
        }
        writeRow(cells, false);
    }
}

}  // namespace

std::string markdownCell(std::string_view text) {
    std::string cell;
    const std::vector<std::string> lines = displayLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines of one value are joined with <br> because a raw newline would end the table row.
        if (i > 0) cell += "<br>";
        cell += escapeMarkdownLine(lines[i]);
    }
    return cell;
}

std::string latexCell(std::string_view text) {
    const std::vector<std::string> lines = displayLines(text);
    // A one-line value stays bare; only values of several lines need \shortstack.
    if (lines.size() == 1) return escapeLatexLine(lines[0]);
    std::string cell = "\\shortstack[l]{";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The C++ literal is the two-character LaTeX line break \\.
        if (i > 0) cell += "\\\\";
        cell += escapeLatexLine(lines[i]);
    }
    return cell + "}";
}

void writeMarkdown(std::ostream& out, const Table& table) {
    std::string text;
    eachLine(table, markdownCell, [&](const std::vector<std::string>& cells, bool header) {
        text += "|";
        for (const std::string& cell : cells) text += " " + cell + " |";
        // With no attributes, one empty cell keeps the row well formed, and the rule below gets
        // one column to match.
        if (cells.empty()) text += " |";
        text += "\n";
        if (header) {
            text += "|";
            for (std::size_t c = 0; c < std::max<std::size_t>(cells.size(), 1); ++c) text += "---|";
            text += "\n";
        }
        out << text;
        text.clear();
    });
}

void writeLatex(std::ostream& out, const Table& table) {
    // At least one column specifier is written even when the table has no attributes.
    const std::size_t columns = std::max<std::size_t>(names(table).size(), 1);
    out << "\\begin{tabular}{" << std::string(columns, 'l') << "}\n\\hline\n";
    std::string text;
    eachLine(table, latexCell, [&](const std::vector<std::string>& cells, bool header) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) text += " & ";
            text += cells[c];
        }
        // Every line ends in \\, and the header is followed by \hline.
        text += " \\\\\n";
        if (header) text += "\\hline\n";
        out << text;
        text.clear();
    });
    out << "\\hline\n\\end{tabular}\n";
}

}  // namespace relam
