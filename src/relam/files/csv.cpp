#include "relam/files/csv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "errors.h"
#include "relam/files/displaytext.h"
#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/row.h"
#include "relam/operators/nullvalue.h"

namespace relam {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// One record as read: its fields (at most as many as were asked for) and how many it had.
struct Record {
    std::vector<std::string> fields;
    std::vector<char> quoted;  // whether each kept field was quoted
    std::size_t fieldCount = 0;
    std::size_t number = 0;   // 1 for the header
    std::uint64_t line = 0;   // where the record starts, from 1
    bool lastQuoted = false;  // whether the field last read was quoted
};

// Splits a stream into records. The stream is read in blocks, so a long field costs its own
// length and nothing more.
class RecordReader {
  public:
    RecordReader(std::istream& in, char delimiter) : in(in), delimiter(delimiter) {}

    // Reads the next record into `record`, keeping at most `keep` of its fields, and calls
    // `fieldRead` (when given) with `record` after each field, the field then the last of
    // record.fields when kept; false at the end of the input. Raises the reader's errors and
    // what `fieldRead` raises.
    bool next(Record& record, std::size_t keep,
              const std::function<void(const Record&)>& fieldRead = nullptr) {
        if (line == 0) start();
        for (int c = peek(); c == '\n' || c == '\r'; c = peek()) endLine(get());
        if (peek() == kEnd) return false;
        record.number = ++records;
        record.line = line;
        record.fieldCount = 0;
        recordBytes = 0;
        int c;
        do {
            std::string* field = nullptr;
            if (record.fieldCount < keep) {
                if (record.fields.size() <= record.fieldCount) {
                    record.fields.emplace_back();
                    record.quoted.push_back(0);
                }
                field = &record.fields[record.fieldCount];
                field->clear();
                record.quoted[record.fieldCount] = peek() == '"';
            }
            c = readField(field, record);
            ++record.fieldCount;
            if (fieldRead) fieldRead(record);
            count(1, record);  // the comma or line end, so that empty fields count too
        } while (c == static_cast<unsigned char>(delimiter));
        record.fields.resize(std::min(record.fieldCount, keep));
        record.quoted.resize(record.fields.size());
        endLine(c);
        return true;
    }

  private:
    static constexpr int kEnd = -1;
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
    // As long as the longest line of relam's own format.
    static constexpr std::size_t kLongestRecord = std::size_t{256} << 20;

    // A block holds all of its bytes unless the input ends, so the first one shows the whole
    // mark whenever there is one.
    void start() {
        line = 1;
        if (peek() != kEnd && block.compare(0, 3, kByteOrderMark) == 0) position = 3;
    }

    // Reads one field into `field` (nothing is kept when it is null) and returns the character
    // that ended it: the delimiter, '\n', '\r' or kEnd.
    int readField(std::string* field, Record& record) {
        record.lastQuoted = peek() == '"';
        if (!record.lastQuoted) {
            const char d = delimiter;
            takeWhile(field, record, [d](char c) { return c != d && c != '\n' && c != '\r'; });
            return get();
        }
        get();
        const std::uint64_t opened = line;
        for (;;) {
            takeWhile(field, record, [](char c) { return c != '"' && c != '\n' && c != '\r'; });
            const int c = get();
            if (c == kEnd) {
                throw errors::unclosedQuotedField(opened, record.number);
            }
            if (c == '"') {
                if (peek() != '"') break;
                get();
            } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
                ++line;
            }
            const char byte = static_cast<char>(c);
            count(1, record);
            append(field, &byte, 1, record);
        }
        const int c = get();
        if (c != static_cast<unsigned char>(delimiter) && c != '\n' && c != '\r' && c != kEnd) {
            throw errors::textAfterClosingQuote(record.number, line);
        }
        return c;
    }

    // Appends to `field` the bytes from the next one on while `keep` holds for them, a block's
    // worth at a time; the byte that stops it stays unread.
    template <typename Keep>
    void takeWhile(std::string* field, const Record& record, Keep keep) {
        while (peek() != kEnd) {
            const char* begin = block.data() + position;
            const char* end = block.data() + block.size();
            const char* stop = std::find_if_not(begin, end, keep);
            count(static_cast<std::size_t>(stop - begin), record);
            append(field, begin, static_cast<std::size_t>(stop - begin), record);
            position += static_cast<std::size_t>(stop - begin);
            if (stop != end) return;
        }
    }

    void append(std::string* field, const char* bytes, std::size_t count, const Record&) {
        if (field != nullptr) field->append(bytes, count);
    }

    // Counts `bytes` more of the record being read, fields kept or not: a record that never
    // ends, such as the one line of /dev/zero, must end in a report rather than fill the memory
    // or run for ever.
    void count(std::size_t bytes, const Record& record) {
        recordBytes += bytes;
        if (recordBytes > kLongestRecord) {
            throw errors::csvRecordTooLong(record.number, record.line, kLongestRecord);
        }
    }

    // Consumes the rest of a line end that began with `c`.
    void endLine(int c) {
        if (c == kEnd) return;
        if (c == '\r' && peek() == '\n') get();
        ++line;
    }

    int peek() {
        if (position == block.size() && !refill()) return kEnd;
        return static_cast<unsigned char>(block[position]);
    }
    int get() {
        int c = peek();
        if (c != kEnd) ++position;
        return c;
    }
    // The bytes read before a failure are used first, so that the report names the line the
    // failure cut.
    bool refill() {
        if (ended) return false;
        if (!in.bad()) {
            block.resize(kBlockBytes);
            in.read(&block[0], static_cast<std::streamsize>(block.size()));
            block.resize(static_cast<std::size_t>(in.gcount()));
            position = 0;
            if (!block.empty()) return true;
        }
        if (in.bad()) {
            throw errors::csvReadFailed(line);
        }
        ended = true;
        return false;
    }

    std::istream& in;
    const char delimiter;
    std::string block;
    std::size_t position = 0;
    bool ended = false;
    std::uint64_t line = 0;  // 0 until the first read
    std::size_t records = 0;
    std::size_t recordBytes = 0;  // of the record being read
};

// Checks each name of the header as it is read, so that a header of empty or repeated names, or
// of more names than a table is given, is reported at its first fault instead of after it was
// read whole; the memory it takes stays a small multiple of its bytes.
class HeaderCheck {
  public:
    // A table this wide is no table of a course or a report; the bound keeps a header of very
    // short names from costing many times its size.
    static constexpr std::size_t kMostFields = std::size_t{1} << 16;

    explicit HeaderCheck(Record& header)
        : header(header), seen(0, NameHash{&header.fields}, SameName{&header.fields}) {}

    void operator()(const Record&) {
        const std::size_t field = header.fieldCount - 1;
        if (header.fieldCount > kMostFields)
            throw errors::csvHeaderTooWide(header.line, kMostFields);
        std::string& name = header.fields[field];
        // "sid, name" as people type it names `name`; a quoted name keeps its blanks.
        if (!header.lastQuoted) {
            const std::size_t begin = name.find_first_not_of(" \t");
            const std::size_t end = name.find_last_not_of(" \t");
            name = begin == std::string::npos ? std::string() : name.substr(begin, end - begin + 1);
        }
        if (name.empty()) throw errors::emptyCsvHeaderField(field + 1, header.line);
        auto [earlier, fresh] = seen.insert(field);
        if (!fresh)
            throw errors::repeatedCsvHeaderField(field + 1, header.line, name, *earlier + 1);
    }

  private:
    // The names are held by their position in the header's fields, which stays valid while the
    // fields grow; a view of a short name would not.
    struct NameHash {
        const std::vector<std::string>* fields;
        std::size_t operator()(std::size_t i) const {
            return std::hash<std::string_view>()((*fields)[i]);
        }
    };
    struct SameName {
        const std::vector<std::string>* fields;
        bool operator()(std::size_t a, std::size_t b) const { return (*fields)[a] == (*fields)[b]; }
    };
    Record& header;
    std::unordered_set<std::size_t, NameHash, SameName> seen;
};

Attributes headerAttributes(const Record& header) {
    std::list<Attribute> entries;
    for (const std::string& name : header.fields) entries.emplace_back("string", name);
    return Attributes(entries);
}

// Renders the text `value` to `out` as one field, quoted when `quote` or when its text needs it
// (it holds the delimiter, a quote or a line end).
void appendField(std::string& out, const Data& value, bool quote, std::string& text,
                 char delimiter) {
    text.clear();
    value.appendTo(text);
    if (!quote)
        quote = text.find_first_of("\"\r\n") != std::string::npos ||
                text.find(delimiter) != std::string::npos;
    if (!quote) {
        out += text;
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Why a program cannot name `name` as written, or null when it can: a name that holds a blank,
// a quote, a bracket, a parenthesis or a separator of the languages (',' ';' and the relations'
// "=<>!") reads as several tokens or none, and a control character is invisible.
const char* oddNameReason(std::string_view name) {
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t') return "a blank";
        if (u < 0x20 || u == 0x7F) return "a control character";
        if (c == '\'' || c == '"') return "a quote";
        if (c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}')
            return "a bracket";
        if (c == ',' || c == ';' || c == '=' || c == '<' || c == '>' || c == '!')
            return "a separator";
    }
    return nullptr;
}

// Warns of a header that reads, but not as meant: one field holding ';' is the header of a
// file separated by ';' (as spreadsheets save CSV where ',' is the decimal comma); a name that
// a program cannot name is reported with why (at most a few of them, then how many more).
void warnOfHeader(const Record& header, const CsvReading& reading) {
    constexpr std::size_t kMostNamed = 5;
    if (header.fields.size() == 1 && reading.delimiter != ';' &&
        header.fields[0].find(';') != std::string::npos) {
        reading.warn(
            "the header is one field holding ';': if the file is separated by ';', read it with "
            "--csv-delimiter ';'");
        return;
    }
    std::size_t odd = 0;
    for (const std::string& name : header.fields) {
        const char* reason = oddNameReason(name);
        if (reason == nullptr) continue;
        if (++odd > kMostNamed) continue;
        std::string shown;
        appendDisplayText(shown, name);
        reading.warn("the attribute '" + shown + "' holds " + reason +
                     ": a program cannot name it; rename it in the header (with '_', say)");
    }
    if (odd > kMostNamed)
        reading.warn(std::to_string(odd - kMostNamed) + " more attributes have such names");
}

}  // namespace

Table readCsv(std::istream& in, const std::string& name, const NullText& nullText) {
    return readCsv(in, name, nullText, CsvReading());
}

Table readCsv(std::istream& in, const std::string& name, const NullText& nullText,
              const CsvReading& reading) {
    RecordReader reader(in, reading.delimiter);
    Record record;
    HeaderCheck check(record);
    if (!reader.next(record, std::numeric_limits<std::size_t>::max(), std::ref(check))) {
        throw errors::emptyCsvInput();
    }
    if (reading.warn) warnOfHeader(record, reading);
    // The loader drops repeated rows at the end, the first of each kept, unless the rules keep
    // them (bags).
    Table::Loader table(name, headerAttributes(record));
    const std::size_t width = record.fieldCount;
    while (reader.next(record, width)) {
        if (record.fieldCount != width) {
            throw errors::csvRecordWidth(record.number, record.line, record.fieldCount, width);
        }
        std::vector<Data> values;
        values.reserve(width);
        for (std::size_t f = 0; f < width; ++f) {
            const std::string& field = record.fields[f];
            const bool null = !record.quoted[f] && (nullText ? field == *nullText : field.empty());
            values.push_back(null ? Data() : Data::fromText(field));
        }
        table.append(values);
    }
    return table.finish();
}

void writeCsv(std::ostream& out, const Table& table, const NullText& nullText, char delimiter) {
    constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
    const std::list<Attribute> entries = table.getAttributes().getAttributes();
    const bool alone = entries.size() == 1;
    std::string text;
    std::string scratch;
    bool first = true;
    for (const Attribute& entry : entries) {
        if (!first) text.push_back(delimiter);
        const std::string name = entry.getSecond();
        // A name with blanks at its ends is quoted: unquoted, they would be trimmed when read.
        const bool blankEnd = !name.empty() && (name.front() == ' ' || name.front() == '\t' ||
                                                name.back() == ' ' || name.back() == '\t');
        bool quote = (alone && name.empty()) ||
                     (first && name.compare(0, 3, kByteOrderMark) == 0) || blankEnd;
        appendField(text, Data(name), quote, scratch, delimiter);
        first = false;
    }
    text.push_back('\n');
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Row row = table.getRow(r);
        const std::vector<Data>& values = row.values();
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (c > 0) text.push_back(delimiter);
            const Data& value = values[c];
            if (isNull(value)) {
                if (nullText) text += *nullText;
                continue;
            }
            // A text that reads as NULL unquoted is quoted, so that it reads back as a text.
            const std::string_view shown = value.textValue();
            const bool quote =
                value.isText() &&
                (nullText ? shown == *nullText || (alone && shown.empty()) : shown.empty());
            appendField(text, value, quote, scratch, delimiter);
        }
        text.push_back('\n');
        if (text.size() >= kBatchBytes) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace relam
