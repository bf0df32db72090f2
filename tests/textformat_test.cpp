#include "relam/files/textformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "relam/files/textcursor.h"
#include "relam/model/attributes.h"
#include "relam/model/database.h"
#include "relam/model/row.h"
#include "relam/model/table.h"
#include "tablemaker.h"

using relam::Attribute;
using relam::Attributes;
using relam::Data;
using relam::Database;
using relam::Row;
using relam::Table;
using relam::TextCursor;
using relam::test::expectRaises;

namespace {

using relam::test::show;

struct ExpectedTable {
    std::string name;
    std::vector<Attribute> schema;
    std::vector<std::vector<std::string>> rows;
};

// Compares a table with an expected one; every value must be a text value.
void expectTable(const Table& t, const ExpectedTable& want, const std::string& what) {
    EXPECT_EQ(t.getName(), want.name) << what;
    EXPECT_EQ(t.schema().entries(), want.schema) << what << ": schema of " << show(want.name);
    ASSERT_EQ(t.getRowNumber(), static_cast<int>(want.rows.size()))
        << what << ": rows of " << show(want.name);
    for (int i = 0; i < t.getRowNumber(); ++i) {
        Row r = t.getRow(i);
        ASSERT_EQ(r.getSize(), static_cast<int>(want.rows[i].size())) << what << ": row " << i;
        for (int c = 0; c < r.getSize(); ++c) {
            EXPECT_TRUE(r.getElementAt(c).isText()) << what << ": row " << i << " value " << c;
            EXPECT_EQ(r.getElementAt(c).textValue(), want.rows[i][c])
                << what << ": row " << i << " value " << c;
        }
    }
}

const std::vector<Attribute> kIdColour = {Attribute("int", "id"), Attribute("string", "colour")};

struct ReadCase {
    const char* what;
    std::string input;
    std::string expression;
    std::vector<ExpectedTable> tables;  // in file order; names are looked up, so keep them distinct
};

const ReadCase kReadCases[] = {
    {"worked example",
     "union(A,B)\n\nA(id int, colour string)\n1,red\n2,green\n\nB(id int, colour string)\n"
     "2,green\n3,blue\n",
     "union(A,B)",
     {{"A", kIdColour, {{"1", "red"}, {"2", "green"}}},
      {"B", kIdColour, {{"2", "green"}, {"3", "blue"}}}}},
    {"last row without a line end",
     "e\n\nA(id int, colour string)\n1,red\n2,green",
     "e",
     {{"A", kIdColour, {{"1", "red"}, {"2", "green"}}}}},
    {"last line a header without a line end",
     "e\n\nA(id int, colour string)\n1,red\n\nB(id int, colour string)",
     "e",
     {{"A", kIdColour, {{"1", "red"}}}, {"B", kIdColour, {}}}},
    {"header-only block followed by another block",
     "e\n\nA(x t)\n\nB(x t)\n1\n",
     "e",
     {{"A", {Attribute("t", "x")}, {}}, {"B", {Attribute("t", "x")}, {{"1"}}}}},
    {"expression only", "union(A,B)", "union(A,B)", {}},
    {"empty input", "", "", {}},
    {"blank lines between blocks and at the end",
     "e\n\n\n\nA(x t)\n1\n\n\n\nB(x t)\n2\n\n\n",
     "e",
     {{"A", {Attribute("t", "x")}, {{"1"}}}, {"B", {Attribute("t", "x")}, {{"2"}}}}},
    {"blank before the parenthesis is part of the name",
     "e\n\nA (x t)\n1\n",
     "e",
     {{"A ", {Attribute("t", "x")}, {{"1"}}}}},
    {"repeated rows stored once, in order of first appearance",
     "e\n\nA(x t, y t)\n1,a\n2,b\n1,a\n3,c\n2,b\n",
     "e",
     {{"A", {Attribute("t", "x"), Attribute("t", "y")}, {{"1", "a"}, {"2", "b"}, {"3", "c"}}}}},
    {"values taken exactly: blanks after commas, trailing comma, nothing parsed",
     "e\n\nA(a t, b t, c t)\n 1, TRUE ,\n007,,x y\n",
     "e",
     {{"A",
       {Attribute("t", "a"), Attribute("t", "b"), Attribute("t", "c")},
       {{" 1", " TRUE ", ""}, {"007", "", "x y"}}}}},
    {"empty attribute list declares no attributes, so no row either",
     "e\n\nA()\n\nB( )\n",
     "e",
     {{"A", {}, {}}, {"B", {}, {}}}},
    {"byte-order mark before the expression",
     "\xEF\xBB\xBFunion(A,B)\r\n\r\nA(x t)\r\n1\r\n",
     "union(A,B)",
     {{"A", {Attribute("t", "x")}, {{"1"}}}}},
    {"byte-order mark elsewhere is text",
     "\xEF\xBB\xBF\xEF\xBB\xBF\n\n\xEF\xBB\xBF"
     "A(x t)\n\xEF\xBB\xBF\n",
     "\xEF\xBB\xBF",
     {{"\xEF\xBB\xBF"
       "A",
       {Attribute("t", "x")},
       {{"\xEF\xBB\xBF"}}}}},
    {"Windows line ends",
     "union(A,B)\r\n\r\nA(id int, colour string)\r\n1,red\r\n2,gr\reen\r\n\r\n\r\n"
     "B(id int, colour string)\r\n3,blue\r\n",
     "union(A,B)",
     {{"A", kIdColour, {{"1", "red"}, {"2", "gr\reen"}}}, {"B", kIdColour, {{"3", "blue"}}}}},
    {"carriage return without a line feed is kept",
     "e\r\n\r\nA(x t)\r\n1\r",
     "e",
     {{"A", {Attribute("t", "x")}, {{"1\r"}}}}},
};

// The ways an input is read: the whole text at once, or a block at a time while it copies what
// it reads (each block size puts the block boundaries elsewhere: inside names, values, line
// ends).
struct ReadWay {
    const char* name;
    std::size_t blockBytes;  // 0 for the whole text
};

const ReadWay kReadWays[] = {
    {"whole text", 0},        {"blocks of 1 byte", 1},  {"blocks of 2 bytes", 2},
    {"blocks of 3 bytes", 3}, {"blocks of 7 bytes", 7}, {"usual blocks", TextCursor::kBlockBytes},
};

// Reads `input` into `db` the given way and returns its expression. A block-at-a-time read must
// copy what it reads: the whole input, or when it fails, the part it read.
std::string readTheWay(const ReadWay& way, Database& db, const std::string& input) {
    if (way.blockBytes == 0)
        return relam::readInput(std::make_shared<const std::string>(input), db);
    std::istringstream in(input);
    std::ostringstream copy;
    TextCursor cursor(in, copy, way.blockBytes);
    std::string expression;
    try {
        expression = relam::readInput(cursor, db);
    } catch (...) {
        EXPECT_EQ(show(copy.str()), show(input.substr(0, copy.str().size()))) << way.name;
        EXPECT_EQ(cursor.bytesRead(), copy.str().size()) << way.name;
        throw;
    }
    EXPECT_EQ(show(copy.str()), show(input)) << way.name;
    EXPECT_EQ(cursor.bytesRead(), input.size()) << way.name;
    return expression;
}

TEST(TextFormat, ReadsExpressionAndTablesByTheFormatRules) {
    for (const ReadWay& way : kReadWays) {
        for (const ReadCase& c : kReadCases) {
            std::string what = std::string(c.what) + ", " + way.name;
            Database db;
            EXPECT_EQ(readTheWay(way, db, c.input), c.expression) << what;
            ASSERT_EQ(db.getTableNumber(), static_cast<int>(c.tables.size())) << what;
            for (const ExpectedTable& want : c.tables) {
                const Table* t = db.findTable(want.name);
                ASSERT_NE(t, nullptr) << what << ": no table " << show(want.name);
                expectTable(*t, want, what);
            }
        }
    }
}

// Headers that declare a table, each followed by one row of as many values as it has
// attributes.
struct HeaderCase {
    std::string header;
    std::string name;
    std::vector<Attribute> schema;
};

const HeaderCase kGoodHeaders[] = {
    {"A(x t, y u)", "A", {Attribute("t", "x"), Attribute("u", "y")}},
    {"A(x t,y u)", "A", {Attribute("t", "x"), Attribute("u", "y")}},
    {"A(  x t  ,   y u  )   ", "A", {Attribute("t", "x"), Attribute("u", "y")}},
    {"A (x t)", "A ", {Attribute("t", "x")}},
    {" A B (x t)", " A B ", {Attribute("t", "x")}},
    {"(x t)", "", {Attribute("t", "x")}},
    {"A(x   unsigned  long int )", "A", {Attribute("unsigned  long int", "x")}},
    {"A(x varchar(10), f(y) t))", "A", {Attribute("varchar(10)", "x"), Attribute("t)", "f(y)")}},
    {"A(x\ty t\tu)", "A", {Attribute("t\tu", "x\ty")}},
    {"A)(x t)", "A)", {Attribute("t", "x")}},
    {"A(x.y t, ' s)", "A", {Attribute("t", "x.y"), Attribute("s", "'")}},
};

TEST(TextFormat, ReadsHeadersWithAnyBlanksAroundTheirPunctuation) {
    for (const ReadWay& way : {kReadWays[0], kReadWays[3]}) {
        for (const HeaderCase& c : kGoodHeaders) {
            std::string what = show(c.header) + ", " + way.name;
            // "v,,": the first value, then empty ones.
            std::string row = "v" + std::string(c.schema.size() - 1, ',');
            std::vector<std::string> values(c.schema.size());
            values[0] = "v";
            Database db;
            readTheWay(way, db, "e\n\n" + c.header + "\n" + row + "\n");
            ASSERT_EQ(db.getTableNumber(), 1) << what;
            expectTable(db.getTableNamed(c.name), {c.name, c.schema, {values}}, what);
        }
    }
}

// A table read back from its rendering in a result file is the table that was written.
TEST(TextFormat, AHeaderAsTheResultFileWritesItReadsBackTheSame) {
    for (const HeaderCase& c : kGoodHeaders) {
        // A tail blank of a name or type is lost to the blanks around the punctuation.
        Table written("result", Attributes(c.schema));
        std::ostringstream rendering;
        rendering << "e\n\n";
        relam::writeTable(rendering, written);
        Database db;
        readTheWay(kReadWays[0], db, rendering.str());
        expectTable(db.getTableNamed("result"), {"result", c.schema, {}}, show(rendering.str()));
    }
}

TEST(TextFormat, MalformedHeadersAreReportedWithTheirLine) {
    struct Case {
        std::string input;
        std::string reason;
    };
    const Case cases[] = {
        {"e\n\nA(x t,y t\n1,2\n", "on line 3: 'A(x t,y t' (no ')' at the end)"},
        {"e\n\nA\n1\n", "on line 3: 'A' (no '(' after the table name)"},
        {"e\n\nA(x t) y\n", "on line 3: 'A(x t) y' (text after ')')"},
        {"e\n\nA(x t),\n", "on line 3: 'A(x t),' (text after ')')"},
        {"e\n\nA(x t, y)\n1,2\n", "on line 3: 'A(x t, y)' (an attribute without a type)"},
        {"e\n\nA(x t,)\n", "on line 3: 'A(x t,)' (an empty attribute)"},
        {"e\n\nA(, y t)\n", "on line 3: 'A(, y t)' (an empty attribute)"},
        {"e\n\nA(x t,  ,y t)\n", "on line 3: 'A(x t,  ,y t)' (an empty attribute)"},
        {"e\n\nA(x\tt)\r\n", "on line 3: 'A(x\tt)' (an attribute without a type)"},
        // Line 2 is thrown away, so the row lines after it are read as a header.
        {"e\nA(x t)\n1\n\nB(y u)\n2\n", "on line 3: '1' (no '(' after the table name)"},
        // Lines are counted over blank lines, Windows line ends and earlier blocks.
        {"e\r\n\r\n\r\nA(x t)\r\n1\r\n\r\n\r\nxyz\r\n",
         "on line 8: 'xyz' (no '(' after the table name)"},
        {"e\n\nA(x t)\n1\n\nB(x t", "on line 6: 'B(x t' (no ')' at the end)"},
        {"e\n\nA(x t)\n1\n\nB(x t)\r", "on line 6: 'B(x t)\r' (text after ')')"},
        {"e\n\n" + std::string(300, 'a') + "\n",
         "on line 3: '" + std::string(200, 'a') + "...' (no '(' after the table name)"},
    };
    for (const ReadWay& way : kReadWays) {
        for (const Case& c : cases) {
            Database db;
            expectRaises([&] { readTheWay(way, db, c.input); }, "Scribe", "void load(std::string)",
                         "Malformed table header " + c.reason + "!");
        }
    }
}

TEST(TextFormat, TwoBlocksWithOneNameGiveTwoTablesAndTheFirstIsFound) {
    Database db;
    readTheWay(kReadWays[0], db, "e\n\nA(x t)\n1\n\nA(x t)\n2\n");
    EXPECT_EQ(db.getTableNumber(), 2);
    expectTable(db.getTableNamed("A"), {"A", {Attribute("t", "x")}, {{"1"}}}, "first A");
}

TEST(TextFormat, RowOfTheWrongWidthStopsReadingAndKeepsEarlierBlocks) {
    static const char* const kInputs[] = {
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3\n\nC(x t)\n1\n",
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3,4,5\n\nC(x t)\n1\n",
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3,4,\n",
    };
    for (const ReadWay& way : kReadWays) {
        for (const char* input : kInputs) {
            Database db;
            expectRaises([&] { readTheWay(way, db, input); }, "Table", "void setRow(Row&)",
                         "This row cant be part of this table!");
            EXPECT_EQ(db.getTableNumber(), 1) << show(input) << ", " << way.name;
            EXPECT_NE(db.findTable("A"), nullptr) << show(input) << ", " << way.name;
        }
    }
}

// A stream that gives a text and then `filler` for ever ("y" lines, as `yes` does, unless told
// otherwise), counting the bytes it gave.
class EndlessBuffer : public std::streambuf {
  public:
    explicit EndlessBuffer(std::string start, std::string filler = "y\n")
        : start(std::move(start)), filler(std::move(filler)) {}
    std::size_t given() const { return total; }

  protected:
    int_type underflow() override {
        if (total < start.size()) {
            chunk = start;
        } else {
            chunk.clear();
            while (chunk.size() < 8192) chunk += filler;
        }
        total += chunk.size();
        setg(&chunk[0], &chunk[0], &chunk[0] + chunk.size());
        return traits_type::to_int_type(chunk[0]);
    }

  private:
    std::string start;
    std::string filler;
    std::string chunk;
    std::size_t total = 0;
};

// An input that never ends must not be read on after the error: the read stops within the
// block that holds it.
TEST(TextFormat, AnErrorStopsTheReadOfAnInputThatNeverEnds) {
    for (const char* start : {"e\n\nA(x t)\n1,2\n", "e\n\nA(x t)\n1\n\nB(x t, y t)\n"}) {
        for (std::size_t blockBytes : {std::size_t{7}, std::size_t{1} << 16}) {
            EndlessBuffer endless(start);
            std::istream input(&endless);
            std::ostringstream copy;
            TextCursor cursor(input, copy, blockBytes);
            Database db;
            EXPECT_THROW(relam::readInput(cursor, db), Exception) << show(start);
            EXPECT_EQ(copy.str().size(), cursor.bytesRead()) << show(start);
            EXPECT_EQ(copy.str().compare(0, std::strlen(start), start), 0) << show(start);
            // The stream hands out 8 KiB at a time, more than a small block asks for.
            EXPECT_LT(endless.given(), 2 * blockBytes + 2 * 8192) << show(start);
        }
    }
}

// A line that never ends (/dev/zero has no line feed) ends in a report once it is longer than
// the longest line, however it is read; so does a long line of a text held whole.
TEST(TextFormat, ALineLongerThanTheLongestLineIsReported) {
    struct Case {
        const char* start;
        const char* filler;
        const char* reason;
    };
    const Case cases[] = {
        {"", "z", "Line 1 is longer than 64 bytes!"},
        {"e\n\nA(x t)\n1\n", "2", "Line 5 is longer than 64 bytes!"},
        {"e\n\n", "(", "Line 3 is longer than 64 bytes!"},  // a header's name read up to "("
    };
    for (const Case& c : cases) {
        for (std::size_t blockBytes : {std::size_t{7}, std::size_t{1} << 16}) {
            EndlessBuffer endless(c.start, c.filler);
            std::istream input(&endless);
            TextCursor cursor(input, blockBytes);
            cursor.setLongestLine(64);
            Database db;
            expectRaises([&] { relam::readInput(cursor, db); }, "Scribe", "void load(std::string)",
                         c.reason);
            EXPECT_LT(endless.given(), 4 * blockBytes + 2 * 8192) << show(c.start);
        }
    }
    std::string whole = "e\n\nA(x t)\n" + std::string(65, 'v') + "\n";
    TextCursor cursor(whole);
    cursor.setLongestLine(64);
    Database db;
    expectRaises([&] { relam::readInput(cursor, db); }, "Scribe", "void load(std::string)",
                 "Line 4 is longer than 64 bytes!");
}

// Values longer than a value holds point into the blocks they were read from, which must stay
// while the values do; other blocks are let go on the way.
TEST(TextFormat, ReadsAnInputLargerThanOneReadChunk) {
    std::string input = "union(A,B)\n\nA(n int, pad string)\n";
    const int kRows = 30000;  // about 1 MB: many chunks of the whole-input read
    for (int i = 0; i < kRows; ++i) {
        input += std::to_string(i) +
                 (i % 1000 == 0 ? ",padding-padding-padding-" + std::to_string(i) : ",pad") + "\n";
    }
    input += "\nB(n int, pad string)\nlast,row";
    for (const ReadWay& way : {kReadWays[0], ReadWay{"blocks of 4 KiB", 4096}, kReadWays[5]}) {
        Database db;
        readTheWay(way, db, input);
        const Table& a = db.getTableNamed("A");
        ASSERT_EQ(a.getRowNumber(), kRows) << way.name;
        for (int i : {0, 1, 4095, 4096, 27000, kRows - 1}) {
            EXPECT_EQ(a.getElementAt(i, "n"), Data(std::to_string(i))) << "row " << i;
            std::string pad =
                i % 1000 == 0 ? "padding-padding-padding-" + std::to_string(i) : "pad";
            EXPECT_EQ(a.getElementAt(i, "pad"), Data(pad)) << "row " << i << ", " << way.name;
        }
        expectTable(db.getTableNamed("B"),
                    {"B", {Attribute("int", "n"), Attribute("string", "pad")}, {{"last", "row"}}},
                    std::string("table after the large one, ") + way.name);
    }
}

// A row line splits at every comma, wherever it falls: values of every length from empty to
// longer than a value holds, first, inside and last. Each line ends its allocation (an overread
// shows under the sanitizers), and the row is reused from line to line as a reader reuses it,
// from wider and narrower rows and values of every storage.
TEST(TextFormat, ARowLineSplitsAtEveryCommaWhereverItFalls) {
    const std::size_t lengths[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17};
    std::vector<std::vector<std::size_t>> shapes;
    for (std::size_t a : lengths) {
        shapes.push_back({a});
        for (std::size_t b : lengths) {
            shapes.push_back({a, b});
            for (std::size_t c : lengths) shapes.push_back({a, b, c});
        }
    }
    std::vector<Data> row = {Data::fromText("left from a wider row"), Data::fromText("x"), Data(),
                             Data::fromText("12345678")};
    char next = 'a';
    for (const std::vector<std::size_t>& shape : shapes) {
        std::vector<std::string> values;
        std::string line;
        for (std::size_t length : shape) {
            std::string value;
            for (std::size_t i = 0; i < length; ++i) {
                value.push_back(next);
                next = next == 'z' ? 'a' : static_cast<char>(next + 1);
            }
            if (!values.empty()) line.push_back(',');
            line += value;
            values.push_back(value);
        }
        std::unique_ptr<char[]> bytes(new char[line.size() + 1]);
        std::memcpy(bytes.get(), line.data(), line.size());
        relam::readRow(std::string_view(bytes.get(), line.size()), row);
        ASSERT_EQ(row.size(), values.size()) << show(line);
        for (std::size_t c = 0; c < values.size(); ++c) {
            EXPECT_EQ(row[c], Data::fromText(values[c])) << show(line) << ", value " << c;
            EXPECT_EQ(row[c].textValue(), values[c]) << show(line) << ", value " << c;
        }
    }
}

// The size a regular file is said to have only sizes the first block: an input shorter or
// longer than said (a file may change while it is read) is read and copied whole all the same.
TEST(TextFormat, AWrongExpectedSizeStillReadsTheWholeInput) {
    std::string input = "union(A,B)\n\nA(n int, pad string)\n";
    for (int i = 0; i < 40; ++i) {
        input += std::to_string(i) + (i % 3 == 0 ? ",a value longer than a value holds" : ",v");
        input += "\n";
    }
    input += "\nB(n int, pad string)\nlast,row\n";
    const std::size_t size = input.size();
    for (std::size_t expected :
         {std::size_t{0}, std::size_t{1}, size / 2, size - 1, size, size + 1, 10 * size}) {
        for (std::size_t blockBytes : {std::size_t{7}, std::size_t{64}, TextCursor::kBlockBytes}) {
            std::string what = "expected " + std::to_string(expected) + " of " +
                               std::to_string(size) + ", blocks of " + std::to_string(blockBytes);
            std::istringstream in(input);
            std::ostringstream copy;
            TextCursor cursor(in, copy, blockBytes);
            cursor.expectBytes(expected);
            Database db;
            EXPECT_EQ(relam::readInput(cursor, db), "union(A,B)") << what;
            EXPECT_EQ(cursor.drain(), size) << what;
            EXPECT_EQ(show(copy.str()), show(input)) << what;
            const Table& a = db.getTableNamed("A");
            ASSERT_EQ(a.getRowNumber(), 40) << what;
            EXPECT_EQ(a.getElementAt(39, "pad"), Data("a value longer than a value holds")) << what;
            expectTable(
                db.getTableNamed("B"),
                {"B", {Attribute("int", "n"), Attribute("string", "pad")}, {{"last", "row"}}},
                what);
        }
    }
}

// A block that no value uses is read into again, while values keep pointing into the blocks
// they were cut from: every value must keep its text however many blocks are read after it.
TEST(TextFormat, ValuesKeepTheirTextWhileLaterBlocksReuseTheFreeOnes) {
    const int kRows = 3000;
    auto valueOf = [](int i) {
        return i % 37 == 0 ? "a long value of row " + std::to_string(i) : std::to_string(i % 100);
    };
    std::string input = "e\n\nA(n int, v string)\n";
    for (int i = 0; i < kRows; ++i) input += std::to_string(i) + "," + valueOf(i) + "\n";
    for (std::size_t blockBytes : {std::size_t{64}, std::size_t{100}, std::size_t{4096}}) {
        Database db;
        readTheWay(ReadWay{"blocks", blockBytes}, db, input);
        const Table& a = db.getTableNamed("A");
        ASSERT_EQ(a.getRowNumber(), kRows) << blockBytes;
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(a.rowValues(i)[0], Data(std::to_string(i))) << i << ", " << blockBytes;
            ASSERT_EQ(a.rowValues(i)[1], Data(valueOf(i))) << i << ", " << blockBytes;
        }
    }
}

// A table is written as its header, the values of each row separated by ", ", and an empty
// line, whatever the values: short texts, texts longer than a value holds or than the pieces
// the rows are handed on in, empty ones and NULL.
TEST(TextFormat, WritesEveryValueOfEveryRowWhateverItsLength) {
    Table table("result",
                Attributes({Attribute("t", "a"), Attribute("t", "b"), Attribute("t", "c")}));
    std::string expected = "result(a t, b t, c t)\n";
    for (int i = 0; i < 5000; ++i) {
        std::string a = std::to_string(i);
        std::string b = i % 10 == 0 ? "a text longer than eight bytes " + a : "";
        std::string c = i % 2000 == 1 ? std::string(100000 + i, 'x') : a.substr(0, 1);
        std::vector<Data> values = {Data(a), Data(b), Data(c)};
        if (i % 7 == 3) values[1] = Data();
        table.setRow(Row(values));
        expected += a + ", " + (i % 7 == 3 ? "NULL" : b) + ", " + c + "\n";
    }
    expected += "\n";
    std::ostringstream written;
    relam::writeTable(written, table);
    EXPECT_TRUE(written.str() == expected)
        << written.str().size() << " bytes, not " << expected.size();
}

}  // namespace
