/*
 * Each test feeds CSV text to readCsv, directly or through the readCsvText helper, and compares
 * the table it yields, shown by schemaOf as a string such as "(a string, b string)" and by rowsOf
 * as rows of texts. Failures are caught with raised and checked by expectError against the kind
 * "Csv", the reading function's signature and the exact reason, which names the line and record
 * where reading stopped. The writing tests build tables with makeTable and compare writeCsv's
 * output byte for byte. The last tests read back what was written, vary the NULL text and the
 * delimiter, and collect warnings through the reading options.
 */
#include "relam/files/csv.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "csvtext.h"
#include "exception.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::expectError;
using test::makeTable;
using test::raised;
using test::readCsvText;
using test::Rows;
using test::rowsOf;
using test::schemaOf;
using test::writeCsvText;

// Every reading error names this signature as the function that raised it, so expectError compares
// it for read failures, including those raised through readCsvText.
const char kReadFunction[] = "Table readCsv(std::istream&, const std::string&)";

// Every attribute read from a header gets the type string, and the table takes the name passed to
// the reader, here "people".
TEST(CsvTest, ReadsTrickyRecords) {
    struct Case {
        const char* what;
        std::string input;
        const char* schema;
        Rows rows;
    };
    // The UTF-8 byte-order mark is skipped only at the very start of the input; the second case
    // shows it kept as plain bytes when it opens a later value.
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"LF line ends", "a,b\n1,2\n3,4\n", "(a string, b string)", {{"1", "2"}, {"3", "4"}}},
        {"no line end after the last record", "a,b\n1,2", "(a string, b string)", {{"1", "2"}}},
        {"CRLF line ends", "a,b\r\n1,2\r\n", "(a string, b string)", {{"1", "2"}}},
        {"lone CR line ends", "a,b\r1,2\r3,4", "(a string, b string)", {{"1", "2"}, {"3", "4"}}},
        {"byte-order mark skipped", bom + "a,b\n1,2\n", "(a string, b string)", {{"1", "2"}}},
        {"byte-order mark inside a value kept", "a\n" + bom + "x\n", "(a string)", {{bom + "x"}}},
        {"quoted commas", "a,b\n\"x,y\",\",\"\n", "(a string, b string)", {{"x,y", ","}}},
        {"doubled quotes",
         "a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n",
         "(a string, b string)",
         {{"say \"hi\"", "\""}}},
        {"LF inside quotes", "a,b\n\"x\ny\",2\n", "(a string, b string)", {{"x\ny", "2"}}},
        {"CRLF and CR inside quotes kept byte for byte",
         "a,b\r\n\"x\r\ny\rz\",2\r\n",
         "(a string, b string)",
         {{"x\r\ny\rz", "2"}}},
        {"empty fields",
         "a,b,c\n,,\n,x,\n",
         "(a string, b string, c string)",
         {{"", "", ""}, {"", "x", ""}}},
        {"quoted empty field is the empty text",
         "a,b\n\"\",\"\"\n",
         "(a string, b string)",
         {{"", ""}}},
        {"a lone quoted empty field is a row", "a\n\"\"\nx\n", "(a string)", {{""}, {"x"}}},
        {"empty lines skipped",
         "\n\na,b\n\n1,2\r\n\r\n\n3,4\n\n",
         "(a string, b string)",
         {{"1", "2"}, {"3", "4"}}},
        {"blanks belong to a value, not to an unquoted name",
         " a , b\t\n 1,2 \n",
         "(a string, b string)",
         {{" 1", "2 "}}},
        {"a quoted name keeps its blanks",
         "\" a \",b\n1,2\n",
         "( a  string, b string)",
         {{"1", "2"}}},
        {"a quote inside an unquoted field is a character",
         "a,b\n5\" pipe,x\"y\"\n",
         "(a string, b string)",
         {{"5\" pipe", "x\"y\""}}},
        {"quoted header names",
         "\"a,1\",\"b\"\"\"\n1,2\n",
         "(a,1 string, b\" string)",
         {{"1", "2"}}},
        {"repeated records kept once in first place",
         "a,b\n1,2\n3,4\n1,2\n3,4\n5,6\n",
         "(a string, b string)",
         {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"differently quoted equal records are one row",
         "a,b\n1,2\n\"1\",\"2\"\n",
         "(a string, b string)",
         {{"1", "2"}}},
        {"header only", "a,b\n", "(a string, b string)", {}},
        {"bytes that are not UTF-8 pass through",
         "a,b\n\xff\xfe,\x80\n",
         "(a string, b string)",
         {{"\xff\xfe", "\x80"}}},
        {"a NUL byte is an ordinary byte",
         std::string("a\nx\0y\n", 5),
         "(a string)",
         {{std::string("x\0y", 3)}}},
    };
    // SCOPED_TRACE labels each failure with the case's description, so one loop can cover all
    // cases without losing which one broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t = readCsvText(c.input, "people");
        EXPECT_EQ(t.getName(), "people");
        EXPECT_EQ(schemaOf(t), c.schema);
        EXPECT_EQ(rowsOf(t), c.rows);
    }
}

TEST(CsvTest, ReportsMalformedInputWithWhereItIs) {
    struct Case {
        const char* what;
        std::string input;
        std::string reason;
    };
    const Case cases[] = {
        {"empty input", "", "The input is empty: its first record must name the attributes!"},
        {"only empty lines", "\n\r\n\r",
         "The input is empty: its first record must name the attributes!"},
        {"only a byte-order mark", "\xEF\xBB\xBF",
         "The input is empty: its first record must name the attributes!"},
        {"empty attribute name", "id,,name\n",
         "Field 2 of the header (line 1) is empty: every attribute needs a name!"},
        {"a lone empty header field, after empty lines", "\n\n\"\"\nx\n",
         "Field 1 of the header (line 3) is empty: every attribute needs a name!"},
        {"a name of blanks only", "id, \t,name\n",
         "Field 2 of the header (line 1) is empty: every attribute needs a name!"},
        {"a name repeated but for its blanks", "id, name, id \n",
         "Field 3 of the header (line 1) names the attribute 'id' again, field 1 named it "
         "already!"},
        {"repeated attribute name", "id,name,id\n",
         "Field 3 of the header (line 1) names the attribute 'id' again, field 1 named it "
         "already!"},
        {"more fields than the header", "a,b\n1,2\n1,2,3\n",
         "Record 3 (line 3) has 3 fields, the header has 2!"},
        {"fewer fields than the header", "a,b\n1\n",
         "Record 2 (line 2) has 1 fields, the header has 2!"},
        {"an empty field at the end counts", "a\n1,\n",
         "Record 2 (line 2) has 2 fields, the header has 1!"},
        {"lines counted through quoted line breaks and CRLF", "a,b\r\n\"x\r\ny\ny\",1\r\n\n2\n",
         "Record 3 (line 6) has 1 fields, the header has 2!"},
        {"quote left open", "a,b\n1,\"x\n\ny",
         "The quoted field opened on line 2 (record 2) is not closed before the end of the "
         "input!"},
        {"quote left open in the header", "\"a,b\n",
         "The quoted field opened on line 1 (record 1) is not closed before the end of the "
         "input!"},
        {"text after a closing quote", "a\n\"x\ny\"z\n",
         "Record 2 has text after the closing quote of a field on line 3: only a comma or the "
         "end of the line may follow it!"},
        {"a blank after a closing quote", "a,b\n\"x\" ,y\n",
         "Record 2 has text after the closing quote of a field on line 2: only a comma or the "
         "end of the line may follow it!"},
    };
    // The case description is passed last, so a mismatch reports which input it came from.
    for (const Case& c : cases) {
        expectError(raised([&] { readCsvText(c.input); }), "Csv", kReadFunction, c.reason, c.what);
    }
}

// The limit is 1 << 16 = 65536 fields: a header of exactly that many reads, and one more is
// refused with that count in the message.
TEST(CsvTest, BoundsTheFieldsOfTheHeader) {
    // Each field of a header costs far more memory than its bytes when names are short.
    const std::size_t most = std::size_t{1} << 16;
    // The lambda builds names n1 to nN joined by commas, so header(3) is "n1,n2,n3\n", and every
    // name differs, so no duplicate error can come first.
    auto header = [](std::size_t fields) {
        std::string text;
        for (std::size_t i = 1; i <= fields; ++i) text += (i > 1 ? ",n" : "n") + std::to_string(i);
        return text + "\n";
    };
    // The column count confirms that all 65536 names became attributes.
    EXPECT_EQ(readCsvText(header(most)).getColumnNumber(), static_cast<int>(most));
    expectError(raised([&] { readCsvText(header(most + 1)); }), "Csv", kReadFunction,
                "The header (line 1) has more than 65536 fields!");
}

// 200000 commas make 200001 empty fields. The message reports the full count, so the reader keeps
// counting past the header's width rather than stopping at the first extra field.
TEST(CsvTest, CountsTheFieldsOfAnOverlongRecordWithoutKeepingThem) {
    std::string input = "a,b\n" + std::string(200000, ',') + "\n";
    expectError(raised([&] { readCsvText(input); }), "Csv", kReadFunction,
                "Record 2 (line 2) has 200001 fields, the header has 2!");
}

// The input is read in blocks of 64 KiB; a line end, a doubled quote or a field split between two
// blocks must read as if it were not.
TEST(CsvTest, ReadsAcrossBlockBoundaries) {
    // The block size must match the reader's 64 KiB block for the split positions below to land
    // where the assertions check.
    const std::size_t block = std::size_t{1} << 16;
    {
        SCOPED_TRACE("CRLF split");
        // head is 5 bytes and the padding is block minus 8 x's, so the closing quote sits at
        // block-3, the comma at block-2 and the CR at block-1, with its LF opening the next block.
        std::string head = "a,b\n\"";
        std::string input = head + std::string(block - head.size() - 3, 'x') + "\",\r\n1,2\n3\n";
        ASSERT_EQ(input[block - 1], '\r');
        expectError(raised([&] { readCsvText(input); }), "Csv", kReadFunction,
                    "Record 4 (line 4) has 1 fields, the header has 2!");
    }
    {
        SCOPED_TRACE("doubled quote split");
        // head is 3 bytes and the value is block minus 4 bytes, so the first quote of the doubled
        // pair is the last byte of the first block and the second quote opens the next.
        std::string head = "a\n\"";
        std::string value(block - head.size() - 1, 'y');
        std::string input = head + value + "\"\"z\"\n";
        ASSERT_EQ(input.substr(block - 1, 2), "\"\"");
        // The doubled pair must yield one quote character, not close the field, so the value ends
        // with a quote followed by z.
        EXPECT_EQ(rowsOf(readCsvText(input)), Rows({{value + "\"z"}}));
    }
    {
        SCOPED_TRACE("a field over several blocks");
        // 3 * 65536 + 5 bytes spans four blocks, checking that a field's bytes gather across every
        // boundary.
        std::string value(3 * block + 5, 'v');
        EXPECT_EQ(rowsOf(readCsvText("a,b\n" + value + ",1\n")), Rows({{value, "1"}}));
    }
}

// A stream buffer that hands out its text and then fails, as a disk or a pipe can.
class FailingBuffer : public std::streambuf {
  public:
    // The whole text becomes the get area at once, so reads are served from it until it is used
    // up, and then underflow is called.
    explicit FailingBuffer(std::string start) : text(std::move(start)) {
        setg(&text[0], &text[0], &text[0] + text.size());
    }

  protected:
    // Throwing instead of returning end-of-file mimics a device that fails mid-read; the reader
    // must turn this into its own error.
    int_type underflow() override { throw std::runtime_error("device gone"); }

  private:
    std::string text;
};

TEST(CsvTest, ReportsAFailingStreamWithTheLineItCut) {
    // More than one block, so that the failure comes after whole records were read.
    FailingBuffer buffer("a,b\n1,2\n3," + std::string(std::size_t{1} << 17, 'x'));
    std::istream in(&buffer);
    expectError(raised([&] { readCsv(in, "T"); }), "Csv", kReadFunction,
                "Reading the input failed on line 3!");
}

// Each header is followed by 131072 x's and then a failing stream, so only a check made at the
// faulty field can produce the expected reason instead of a later error.
TEST(CsvTest, ChecksEachHeaderNameAsItIsRead) {
    // A fault of the header is reported at its field, before the rest of the header is read or
    // held: what follows it (a quote left open, text after a closing quote, and then a stream
    // that fails after two blocks) is never reached.
    struct Case {
        const char* what;
        std::string header;
        std::string reason;
    };
    const Case cases[] = {
        {"an empty name before a quote left open", "id,,\"name",
         "Field 2 of the header (line 1) is empty: every attribute needs a name!"},
        {"a repeated name before text after a closing quote", "x,y,x,\"z\"w",
         "Field 3 of the header (line 1) names the attribute 'x' again, field 1 named it "
         "already!"},
        {"an empty name first", ",a,",
         "Field 1 of the header (line 1) is empty: every attribute needs a name!"},
    };
    // A fresh buffer per case is needed, since a FailingBuffer's text is consumed by one read.
    for (const Case& c : cases) {
        FailingBuffer buffer(c.header + std::string(std::size_t{1} << 17, 'x'));
        std::istream in(&buffer);
        expectError(raised([&] { readCsv(in, "t"); }), "Csv", kReadFunction, c.reason, c.what);
    }
}

// Only fields holding the delimiter, a quote, an LF or a CR, and the empty text, are quoted;
// blanks stay unquoted and the text "NULL" is written as is, because by default only the empty
// unquoted field stands for NULL.
TEST(CsvTest, WritesAHeaderThenRowsQuotingOnlyWhereNeeded) {
    Table t = makeTable("T", {"id string", "note string"},
                        {{"1", "plain"},
                         {"2", " blanks kept "},
                         {"3", "a,b"},
                         {"4", "say \"hi\""},
                         {"5", "two\nlines"},
                         {"6", "cr\ronly"},
                         {"7", ""},
                         {"8", "NULL"}});
    // Data() is a NULL value, written as an empty unquoted field in the last line.
    std::vector<Data> withNull{Data("9"), Data()};
    t.setRow(Row(withNull));
    EXPECT_EQ(writeCsvText(t),
              "id,note\n"
              "1,plain\n"
              "2, blanks kept \n"
              "3,\"a,b\"\n"
              "4,\"say \"\"hi\"\"\"\n"
              "5,\"two\nlines\"\n"
              "6,\"cr\ronly\"\n"
              "7,\"\"\n"
              "8,NULL\n"
              "9,\n");
}

// An empty text alone in a one-column record is written as "" because an empty line would be
// skipped on reading.
TEST(CsvTest, QuotesAnEmptyFieldAloneOnItsLine) {
    Table t = makeTable("T", {"a string"}, {{""}, {"x"}});
    // This NULL can only become an empty line, which reads back as no row.
    t.setRow(Row(std::vector<Data>{Data()}));
    // A NULL alone in its record is an empty line, which reads as no row: one column cannot
    // hold a NULL.
    EXPECT_EQ(writeCsvText(t), "a\n\"\"\nx\n\n");
    EXPECT_EQ(writeCsvText(makeTable("T", {"a string", "b string"}, {{"", ""}})),
              "a,b\n\"\",\"\"\n");
    std::ostringstream out;
    // With NullText("NA"), the text "NA" is quoted so that it reads back as text, not NULL, while
    // the empty text is still quoted.
    writeCsv(out, makeTable("T", {"a string"}, {{""}, {"NA"}}), NullText("NA"));
    EXPECT_EQ(out.str(), "a\n\"\"\n\"NA\"\n");
}

// The values of t's rows, NULL shown as "<NULL>" so that it differs from every text.
Rows valuesOf(const Table& t) {
    Rows rows = rowsOf(t);
    for (int i = 0; i < t.getRowNumber(); ++i) {
        for (int c = 0; c < t.getColumnNumber(); ++c) {
            const Data& value = t.rowValues(i)[c];
            // A value that is not text and equals the default Data() is taken as NULL.
            if (!value.isText() && value == Data()) rows[i][c] = "<NULL>";
        }
    }
    return rows;
}

// An unquoted empty field is NULL and `""` the empty text; with a NULL text, an unquoted field
// equal to it is NULL and the empty field a text. Each input is written back as it was read.
TEST(CsvTest, TellsNullFromTheEmptyTextBothWays) {
    // Each case reads with its NULL text and writes back with the same one; the output must equal
    // the input byte for byte.
    struct Case {
        const char* what;
        NullText nullText;
        std::string input;
        Rows rows;
    };
    const Case cases[] = {
        {"unquoted empty is NULL",
         NullText(),
         "a,b,c\n,\"\",x\nNULL,y,\n",
         {{"<NULL>", "", "x"}, {"NULL", "y", "<NULL>"}}},
        {"a NULL text", NullText("NA"), "a,b,c\nNA,,\"NA\"\n", {{"<NULL>", "", "NA"}}},
        {"an empty NULL text", NullText(""), "a,b\n,\"\"\n", {{"<NULL>", ""}}},
        {"rows differing in NULL only are two",
         NullText(),
         "a,b\n,1\n\"\",1\n",
         {{"<NULL>", "1"}, {"", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is rebuilt per case, so each read starts at the case's first byte.
        std::istringstream in(c.input);
        const Table t = readCsv(in, "T", c.nullText);
        EXPECT_EQ(valuesOf(t), c.rows);
        std::ostringstream out;
        writeCsv(out, t, c.nullText);
        EXPECT_EQ(out.str(), c.input);
    }
}

TEST(CsvTest, WritesAnEmptyTableAsItsHeader) {
    EXPECT_EQ(writeCsvText(makeTable("T", {"x int", "y string"})), "x,y\n");
}

// Another delimiter cuts fields where ',' did; a field holding it is quoted when written, and
// what is written reads back as the same table.
TEST(CsvTest, ReadsAndWritesWithAnotherDelimiter) {
    // Each input uses its delimiter as the field separator; a comma in the ';' and tab cases is an
    // ordinary character.
    struct Case {
        char delimiter;
        std::string input;
        const char* schema;
        Rows rows;
    };
    const Case cases[] = {
        {';', "a;b\n1,5;x\n\"p;q\";z\n", "(a string, b string)", {{"1,5", "x"}, {"p;q", "z"}}},
        {'\t', "a\tb\n1 2\t,\n", "(a string, b string)", {{"1 2", ","}}},
        {'|', "a|b\n\"|\"|\"\"\"\"\n", "(a string, b string)", {{"|", "\""}}},
    };
    for (const Case& c : cases) {
        // CsvReading carries the reading options; only the delimiter is changed here, the rest
        // keep their defaults.
        CsvReading reading;
        reading.delimiter = c.delimiter;
        std::istringstream in(c.input);
        const Table t = readCsv(in, "T", NullText(), reading);
        EXPECT_EQ(schemaOf(t), c.schema) << c.input;
        EXPECT_EQ(rowsOf(t), c.rows) << c.input;
        std::ostringstream out;
        // The writer takes the delimiter separately from the reading options, so it is passed
        // again here.
        writeCsv(out, t, NullText(), c.delimiter);
        std::istringstream back(out.str());
        // Reading back with the same options must give the same rows, proving that the writer
        // quoted each field holding the delimiter.
        EXPECT_EQ(rowsOf(readCsv(back, "T", NullText(), reading)), c.rows) << out.str();
    }
    // One table written with ';' and then with the default ',' shows that quoting follows
    // whichever delimiter is used.
    Table t = makeTable("T", {"a string", "b string"}, {{"x;y", "1,5"}});
    std::ostringstream out;
    writeCsv(out, t, NullText(), ';');
    EXPECT_EQ(out.str(), "a;b\n\"x;y\";1,5\n");
    // With ';' a header like "a;b" is no longer one field, and a ',' is any character.
    EXPECT_EQ(writeCsvText(t), "a,b\nx;y,\"1,5\"\n");
}

// A header that reads, but likely not as meant, is told of: a file separated by ';' read with
// ',', and names that a program cannot write as they are. A plain header tells nothing.
TEST(CsvTest, WarnsOfAHeaderThatLikelyIsNotMeant) {
    // warnings lists, in order, every message the reader passes to its warn callback for the
    // header.
    struct Case {
        std::string input;
        char delimiter;
        std::vector<std::string> warnings;
    };
    // The last case has seven names with blanks: five are told one by one, then the remaining two
    // are summed up in a single line. A control character in a name is shown escaped in the
    // warning.
    const Case cases[] = {
        {"sid, name ,\"city\"\n1,a,b\n", ',', {}},
        {"sid;name;city\n1;Jones;Paris\n",
         ',',
         {"the header is one field holding ';': if the file is separated by ';', read it with "
          "--csv-delimiter ';'"}},
        {"sid;name\n1;2\n", ';', {}},
        {"\"first name\",qty(kg),\"it's\",a=b,\"x\x1b[2J\"\n1,2,3,4,5\n",
         ',',
         {"the attribute 'first name' holds a blank: a program cannot name it; rename it in the "
          "header (with '_', say)",
          "the attribute 'qty(kg)' holds a bracket: a program cannot name it; rename it in the "
          "header (with '_', say)",
          "the attribute 'it's' holds a quote: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "the attribute 'a=b' holds a separator: a program cannot name it; rename it in the "
          "header (with '_', say)",
          "the attribute 'x\\x1b[2J' holds a control character: a program cannot name it; "
          "rename it in the header (with '_', say)"}},
        {"\"a b\",\"c d\",\"e f\",\"g h\",\"i j\",\"k l\",\"m n\"\n",
         ',',
         {"the attribute 'a b' holds a blank: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "the attribute 'c d' holds a blank: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "the attribute 'e f' holds a blank: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "the attribute 'g h' holds a blank: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "the attribute 'i j' holds a blank: a program cannot name it; rename it in the header "
          "(with '_', say)",
          "2 more attributes have such names"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        CsvReading reading;
        reading.delimiter = c.delimiter;
        // The callback only records each warning; reading still returns the table, since warnings
        // never stop it.
        reading.warn = [&told](const std::string& warning) { told.push_back(warning); };
        std::istringstream in(c.input);
        readCsv(in, "T", NullText(), reading);
        EXPECT_EQ(told, c.warnings) << c.input;
    }
}

}  // namespace
}  // namespace relam
