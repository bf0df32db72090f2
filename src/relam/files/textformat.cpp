#include "relam/files/textformat.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "errors.h"
#include "relam/files/textcursor.h"
#include "relam/model/attributes.h"
#include "relam/model/row.h"
#include "relam/model/textarena.h"

namespace relam {

namespace {

// The UTF-8 encoding of U+FEFF, which some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The most bytes of a malformed header that its report quotes: enough to recognise it, however
// long the line.
constexpr std::size_t kQuotedHeaderBytes = 200;

// `text` without the blanks at its ends. Only the space is a blank in a header: a tab belongs
// to the name or type it is in, as it always has.
std::string_view trimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Makes NULL every value of `row` spelled `nullText`.
void markNulls(std::vector<Data>& row, const std::string& nullText) {
    for (Data& value : row) {
        if (value.isText() && value.textValue() == nullText) value = Data();
    }
}

}  // namespace

std::string readInput(TextCursor& in, Database& db, const NullText& nullText) {
    // A byte-order mark, as Windows editors write, is not part of the expression; the copy keeps
    // it.
    in.skip(kByteOrderMark);
    std::string_view line;
    in.readLine(line);
    std::string expression(line);
    in.readLine(line);  // line 2 is not used

    std::vector<Data> row;
    while (in.skipLineEnds()) {
        std::size_t headerLine = in.lineNumber();
        in.readLine(line);
        Table header = readHeader(line, headerLine);
        Table::Loader t(header.getName(), header.schema());
        if (!in.exhausted()) {
            t.reserve(static_cast<int>(std::min<std::size_t>(in.linesBeforeEmptyLine(), INT_MAX)));
        }
        while (!in.exhausted()) {
            in.readLine(line);
            if (line.empty()) break;
            readRow(line, row);
            if (row.size() != header.schema().entries().size()) {
                throw errors::rowWidthMismatchOnLine(in.lineNumber() - 1, header.getName(),
                                                     header.schema().entries().size(), row.size());
            }
            if (nullText) markNulls(row, *nullText);
            t.append(row);
        }
        // Repeated rows are dropped once the block is read, with one index of the right size.
        db.addTable(t.finish());
    }
    return expression;
}

std::string readInput(std::shared_ptr<const std::string> text, Database& db) {
    // The values are cut from the text and stay where they are in it.
    TextArena::adopt(text);
    TextCursor in(*text);
    return readInput(in, db);
}

Table readHeader(std::string_view header, std::size_t lineNumber) {
    auto malformed = [&](errors::HeaderFault fault) {
        return errors::malformedHeader(lineNumber, header, kQuotedHeaderBytes, fault);
    };
    std::size_t open = header.find('(');
    if (open == std::string_view::npos) throw malformed(errors::HeaderFault::NoOpeningParenthesis);
    std::string_view list = trimBlanks(header.substr(open + 1));
    if (list.empty() || list.back() != ')') {
        throw malformed(list.find(')') == std::string_view::npos
                            ? errors::HeaderFault::NoClosingParenthesis
                            : errors::HeaderFault::TextAfterParenthesis);
    }
    list.remove_suffix(1);

    std::vector<Attribute> entries;
    // "A()" declares no attributes.
    if (!trimBlanks(list).empty()) {
        for (;;) {
            std::size_t comma = list.find(',');
            std::string_view entry = trimBlanks(list.substr(0, comma));
            if (entry.empty()) throw malformed(errors::HeaderFault::EmptyAttribute);
            std::size_t blank = entry.find(' ');
            if (blank == std::string_view::npos)
                throw malformed(errors::HeaderFault::AttributeWithoutType);
            entries.emplace_back(std::string(trimBlanks(entry.substr(blank))),
                                 std::string(entry.substr(0, blank)));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return Table(std::string(header.substr(0, open)), Attributes(std::move(entries)));
}

void readRow(std::string_view line, std::vector<Data>& row) {
    row.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            row.push_back(Data::fromText(line.substr(start)));
            return;
        }
        row.push_back(Data::fromText(line.substr(start, comma - start)));
        start = comma + 1;
    }
}

void writeTable(std::ostream& out, const Table& table) {
    out << table;
}

}  // namespace relam
