#include "relam/files/textformat.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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

// The first comma in [at, end), or `end`. Eight bytes are looked at a time while eight are
// left: the value between two commas is short, and so is the tail looked at byte by byte.
const char* findComma(const char* at, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        word ^= kOnes * static_cast<unsigned char>(',');
        // The high bit of each byte that was a comma, and of no byte before the first one.
        std::uint64_t commas = (word - kOnes) & ~word & kHighs;
        if (commas != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return at + __builtin_ctzll(commas) / 8;
#else
            break;
#endif
        }
        at += 8;
    }
    while (at != end && *at != ',') ++at;
    return at;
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
    // The values of the row before are written over in place, and the line is walked once: a
    // library call for every short value would cost more than reading it.
    std::size_t count = 0;
    const char* at = line.data();
    const char* const end = at + line.size();
    for (;;) {
        const char* start = at;
        at = findComma(at, end);
        if (count == row.size()) row.emplace_back();
        row[count++].assignText(std::string_view(start, static_cast<std::size_t>(at - start)));
        if (at == end) break;
        ++at;
    }
    row.resize(count);
}

void writeTable(std::ostream& out, const Table& table) {
    out << table;
}

}  // namespace relam
