#include "relam/scribe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "relam/database.h"
#include "relam/textcursor.h"
#include "safepointer.h"
#include "tablemaker.h"

namespace fs = std::filesystem;

namespace relam {

// Drives the Scribe's reader and writer over string streams.
class ScribePeer {
  public:
    static void read(Scribe& s, const std::string& text) {
        std::istringstream in(text);
        s.read(in);
    }
    // Reads through the block-at-a-time reader, which writes what it reads to `copy`.
    static void readCopying(Scribe& s, const std::string& text, std::size_t blockBytes,
                            std::ostream& copy, std::size_t& copied) {
        std::istringstream in(text);
        s.readCopying(in, copy, blockBytes, copied);
    }
    static void readCopying(Scribe& s, std::istream& in, std::ostream& copy, std::size_t blockBytes,
                            std::size_t& copied) {
        s.readCopying(in, copy, blockBytes, copied);
    }
    static void write(Scribe& s, std::ostream& out) { s.write(out); }
    static std::string write(Scribe& s) {
        std::ostringstream out;
        s.write(out);
        return out.str();
    }
    static std::string inputfile(const Scribe& s) { return s.inputfile; }
    static std::weak_ptr<const std::string> inputtext(const Scribe& s) { return s.inputtext; }
    static void setInputfile(Scribe& s, std::string name) { s.inputfile = std::move(name); }
};

}  // namespace relam

using relam::Attribute;
using relam::Attributes;
using relam::Data;
using relam::Database;
using relam::Row;
using relam::Scribe;
using relam::ScribePeer;
using relam::Table;
using relam::TextCursor;
using relam::test::expectRaises;

namespace {

struct ExpectedTable {
    std::string name;
    std::vector<Attribute> schema;
    std::vector<std::vector<std::string>> rows;
};

std::string show(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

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

class ScribeTest : public ::testing::Test {
  protected:
    Database& db() { return handle.getData(); }

    SafePointer<Database> handle;  // declared first: the scribe returns its share on the way out
    Scribe scribe{&handle};
};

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

// The ways the Scribe reads: the whole text at once, or a block at a time while it copies what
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

// Reads `input` into `s` the given way; a block-at-a-time read must copy the whole input, or
// when it fails, the part it read.
void readTheWay(const ReadWay& way, Scribe& s, const std::string& input) {
    if (way.blockBytes == 0) {
        ScribePeer::read(s, input);
        return;
    }
    std::ostringstream copy;
    std::size_t copied = 0;
    try {
        ScribePeer::readCopying(s, input, way.blockBytes, copy, copied);
    } catch (...) {
        EXPECT_EQ(show(copy.str()), show(input.substr(0, copy.str().size()))) << way.name;
        EXPECT_EQ(copied, copy.str().size()) << way.name;
        throw;
    }
    EXPECT_EQ(show(copy.str()), show(input)) << way.name;
    EXPECT_EQ(copied, input.size()) << way.name;
}

TEST_F(ScribeTest, ReadsExpressionAndTablesByTheFormatRules) {
    for (const ReadWay& way : kReadWays) {
        for (const ReadCase& c : kReadCases) {
            std::string what = std::string(c.what) + ", " + way.name;
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            readTheWay(way, s, c.input);
            EXPECT_EQ(s.getExpression(), c.expression) << what;
            ASSERT_EQ(fresh.getData().getTableNumber(), static_cast<int>(c.tables.size())) << what;
            for (const ExpectedTable& want : c.tables) {
                const Table* t = fresh.getData().findTable(want.name);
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

TEST_F(ScribeTest, ReadsHeadersWithAnyBlanksAroundTheirPunctuation) {
    for (const ReadWay& way : {kReadWays[0], kReadWays[3]}) {
        for (const HeaderCase& c : kGoodHeaders) {
            std::string what = show(c.header) + ", " + way.name;
            // "v,,": the first value, then empty ones.
            std::string row = "v" + std::string(c.schema.size() - 1, ',');
            std::vector<std::string> values(c.schema.size());
            values[0] = "v";
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            readTheWay(way, s, "e\n\n" + c.header + "\n" + row + "\n");
            ASSERT_EQ(fresh.getData().getTableNumber(), 1) << what;
            expectTable(fresh.getData().getTableNamed(c.name), {c.name, c.schema, {values}}, what);
        }
    }
}

// A table read back from its rendering in a result file is the table that was written.
TEST_F(ScribeTest, AHeaderAsTheResultFileWritesItReadsBackTheSame) {
    for (const HeaderCase& c : kGoodHeaders) {
        // A tail blank of a name or type is lost to the blanks around the punctuation.
        Table written("result", Attributes(c.schema));
        std::ostringstream rendering;
        rendering << "e\n\n" << written;
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        ScribePeer::read(s, rendering.str());
        expectTable(fresh.getData().getTableNamed("result"), {"result", c.schema, {}},
                    show(rendering.str()));
    }
}

TEST_F(ScribeTest, MalformedHeadersAreReportedWithTheirLine) {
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
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            expectRaises([&] { readTheWay(way, s, c.input); }, "Scribe", "void load(std::string)",
                         "Malformed table header " + c.reason + "!");
        }
    }
}

TEST_F(ScribeTest, TwoBlocksWithOneNameGiveTwoTablesAndTheFirstIsFound) {
    ScribePeer::read(scribe, "e\n\nA(x t)\n1\n\nA(x t)\n2\n");
    EXPECT_EQ(db().getTableNumber(), 2);
    expectTable(db().getTableNamed("A"), {"A", {Attribute("t", "x")}, {{"1"}}}, "first A");
}

TEST_F(ScribeTest, RowOfTheWrongWidthStopsReadingAndKeepsEarlierBlocks) {
    static const char* const kInputs[] = {
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3\n\nC(x t)\n1\n",
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3,4,5\n\nC(x t)\n1\n",
        "e\n\nA(x t)\n1\n\nB(x t, y t)\n1,2\n3,4,\n",
    };
    for (const ReadWay& way : kReadWays) {
        for (const char* input : kInputs) {
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            expectRaises([&] { readTheWay(way, s, input); }, "Table", "void setRow(Row&)",
                         "This row cant be part of this table!");
            EXPECT_EQ(fresh.getData().getTableNumber(), 1) << show(input) << ", " << way.name;
            EXPECT_NE(fresh.getData().findTable("A"), nullptr) << show(input) << ", " << way.name;
            EXPECT_EQ(s.getExpression(), "e");
        }
    }
}

// A stream that gives a text and then "y" lines for ever, as `yes` does, counting the bytes it
// gave.
class EndlessBuffer : public std::streambuf {
  public:
    explicit EndlessBuffer(std::string start) : start(std::move(start)) {}
    std::size_t given() const { return total; }

  protected:
    int_type underflow() override {
        if (total < start.size()) {
            chunk = start;
        } else {
            chunk.clear();
            for (int i = 0; i < 4096; ++i) chunk += "y\n";
        }
        total += chunk.size();
        setg(&chunk[0], &chunk[0], &chunk[0] + chunk.size());
        return traits_type::to_int_type(chunk[0]);
    }

  private:
    std::string start;
    std::string chunk;
    std::size_t total = 0;
};

// An input that never ends must not be read on after the error: the read stops within the
// block that holds it.
TEST_F(ScribeTest, AnErrorStopsTheReadOfAnInputThatNeverEnds) {
    for (const char* start : {"e\n\nA(x t)\n1,2\n", "e\n\nA(x t)\n1\n\nB(x t, y t)\n"}) {
        for (std::size_t blockBytes : {std::size_t{7}, std::size_t{1} << 16}) {
            EndlessBuffer endless(start);
            std::istream input(&endless);
            std::ostringstream copy;
            std::size_t copied = 0;
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            EXPECT_THROW(ScribePeer::readCopying(s, input, copy, blockBytes, copied), Exception)
                << show(start);
            EXPECT_EQ(copy.str().size(), copied) << show(start);
            EXPECT_EQ(copy.str().compare(0, std::strlen(start), start), 0) << show(start);
            // The stream hands out 8 KiB at a time, more than a small block asks for.
            EXPECT_LT(endless.given(), 2 * blockBytes + 2 * 8192) << show(start);
        }
    }
}

// Values longer than a value holds point into the blocks they were read from, which must stay
// while the values do; other blocks are let go on the way.
TEST_F(ScribeTest, ReadsAnInputLargerThanOneReadChunk) {
    std::string input = "union(A,B)\n\nA(n int, pad string)\n";
    const int kRows = 30000;  // about 1 MB: many chunks of the whole-input read
    for (int i = 0; i < kRows; ++i) {
        input += std::to_string(i) +
                 (i % 1000 == 0 ? ",padding-padding-padding-" + std::to_string(i) : ",pad") + "\n";
    }
    input += "\nB(n int, pad string)\nlast,row";
    for (const ReadWay& way : {kReadWays[0], ReadWay{"blocks of 4 KiB", 4096}, kReadWays[5]}) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        readTheWay(way, s, input);
        const Table& a = fresh.getData().getTableNamed("A");
        ASSERT_EQ(a.getRowNumber(), kRows) << way.name;
        for (int i : {0, 1, 4095, 4096, 27000, kRows - 1}) {
            EXPECT_EQ(a.getElementAt(i, "n"), Data(std::to_string(i))) << "row " << i;
            std::string pad =
                i % 1000 == 0 ? "padding-padding-padding-" + std::to_string(i) : "pad";
            EXPECT_EQ(a.getElementAt(i, "pad"), Data(pad)) << "row " << i << ", " << way.name;
        }
        expectTable(fresh.getData().getTableNamed("B"),
                    {"B", {Attribute("int", "n"), Attribute("string", "pad")}, {{"last", "row"}}},
                    std::string("table after the large one, ") + way.name);
    }
}

// The writer: the copy of the input, then the first table named "result".
struct WriteCase {
    const char* what;
    std::string inputfile;
    std::string input;
    std::string written;
};

const WriteCase kWriteCases[] = {
    {"input ending with a line end gets one more, empty, line", "in.txt",
     "union(A,B)\n\nA(id int, colour string)\n1,red\n\nresult(id int, colour string)\n1, red\n",
     "union(A,B)\n\nA(id int, colour string)\n1,red\n\nresult(id int, colour string)\n1, red\n"
     "\nresult(id int, colour string)\n1,  red\n\n"},
    {"input without a final line end gets one", "in.txt", "e\n\nresult(v t)\na",
     "e\n\nresult(v t)\na\nresult(v t)\na\n\n"},
    {"standard input is not copied", "", "e\n\nresult(v t)\na\n", "result(v t)\na\n\n"},
    {"Windows line ends are copied as they were", "in.txt",
     "e\r\n\r\nresult(v t, w t)\r\na,b\r\nc,d",
     "e\r\n\r\nresult(v t, w t)\r\na,b\r\nc,d\nresult(v t, w t)\na, b\nc, d\n\n"},
    {"the first table named result is written, without rows", "in.txt",
     "e\n\nresult(v t)\n\nresult(w t)\nb\n",
     "e\n\nresult(v t)\n\nresult(w t)\nb\n\nresult(v t)\n\n"},
};

TEST_F(ScribeTest, WritesTheInputCopyThenTheResultTable) {
    for (const WriteCase& c : kWriteCases) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        ScribePeer::read(s, c.input);
        ScribePeer::setInputfile(s, c.inputfile);
        EXPECT_EQ(show(ScribePeer::write(s)), show(c.written)) << c.what;
    }
}

TEST_F(ScribeTest, WithoutAResultTableTheCopyIsWrittenAndTheLookupFails) {
    ScribePeer::read(scribe, "e\n\nA(x t)\n1\n");
    ScribePeer::setInputfile(scribe, "in.txt");
    std::ostringstream out;
    expectRaises([&] { ScribePeer::write(scribe, out); }, "Database",
                 "const Table& getTableNamed(std::string)", "There is no table named: 'result'!");
    EXPECT_EQ(show(out.str()), show("e\n\nA(x t)\n1\n\n"));
}

TEST_F(ScribeTest, HoldsOneShareForItsLife) {
    SafePointer<Database> shared;
    {
        Scribe s(&shared);
        EXPECT_EQ(shared.getCount(), 2);
    }
    EXPECT_EQ(shared.getCount(), 1);
}

// load() and save() on real files, in a folder of the test's own.
class ScribeFileTest : public ScribeTest {
  protected:
    void SetUp() override {
        // A parameterized test's name ends in "/<index>".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = fs::path(::testing::TempDir()) / ("scribe_test_" + name);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    static void writeFile(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder, sorted, so that a file left behind shows.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether this process may write whatever the permission bits say (it runs as root).
    bool ignoresPermissions() {
        std::string p = path("probe");
        writeFile(p, "");
        fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
        bool writable = std::ofstream(p, std::ios::app).is_open();
        fs::remove(p);
        return writable;
    }

    static mode_t currentUmask() {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    // An input whose result table is named "result", so that save() has something to write.
    static constexpr const char* kInput = "e\n\nresult(v t)\na\n";
    static constexpr const char* kWritten = "e\n\nresult(v t)\na\n\nresult(v t)\na\n\n";

    fs::path folder;
};

TEST_F(ScribeFileTest, LoadReadsTheNamedFileAndKeepsItsName) {
    writeFile(path("in.txt"), kInput);
    scribe.load(path("in.txt"));
    EXPECT_EQ(ScribePeer::inputfile(scribe), path("in.txt"));
    EXPECT_EQ(scribe.getExpression(), "e");
    EXPECT_NE(db().findTable("result"), nullptr);
}

TEST_F(ScribeFileTest, LoadRefusesAMissingFileOrAFolder) {
    for (const std::string& name : {path("missing.txt"), folder.string()}) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        expectRaises([&] { s.load(name); }, "Scribe", "void load(std::string)",
                     "Can't open file: '" + name + "'!");
        EXPECT_EQ(ScribePeer::inputfile(s), name) << "the name is kept before anything fails";
        EXPECT_EQ(fresh.getData().getTableNumber(), 0);
    }
}

// When the result file is started: never, before load() (the input is copied into it as it is
// read), or after load() (the copy is written from the text).
enum class Start { Never, BeforeLoad, AfterLoad };

// save() on real files, for every way the file may have been started, as a run of the program
// starts it before load(): the files must come out the same every way.
class ScribeSaveTest : public ScribeFileTest, public ::testing::WithParamInterface<Start> {
  protected:
    void load(const std::string& input, const std::string& output) {
        if (GetParam() == Start::BeforeLoad) scribe.beginSave(output);
        scribe.load(input);
        if (GetParam() == Start::AfterLoad) scribe.beginSave(output);
    }
};

std::string startName(const ::testing::TestParamInfo<Start>& info) {
    switch (info.param) {
        case Start::Never:
            return "Never";
        case Start::BeforeLoad:
            return "BeforeLoad";
        case Start::AfterLoad:
            return "AfterLoad";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(EveryStart, ScribeSaveTest,
                         ::testing::Values(Start::Never, Start::BeforeLoad, Start::AfterLoad),
                         startName);

TEST_P(ScribeSaveTest, SaveCreatesANewFileWithTheUsualPermissions) {
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), path("out.txt"));
    scribe.save(path("out.txt"));
    EXPECT_EQ(show(readFile(path("out.txt"))), show(kWritten));
    fs::perms expected = static_cast<fs::perms>(0666 & ~currentUmask());
    EXPECT_EQ(fs::status(path("out.txt")).permissions(), expected);
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_P(ScribeSaveTest, SaveReplacesAnExistingFileKeepingItsPermissions) {
    writeFile(path("in.txt"), kInput);
    writeFile(path("out.txt"), "an older and much longer result that must disappear entirely\n");
    fs::permissions(path("out.txt"), static_cast<fs::perms>(0604), fs::perm_options::replace);
    load(path("in.txt"), path("out.txt"));
    scribe.save(path("out.txt"));
    EXPECT_EQ(show(readFile(path("out.txt"))), show(kWritten));
    EXPECT_EQ(fs::status(path("out.txt")).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_P(ScribeSaveTest, SameFileAsInputAndResultKeepsTheInputText) {
    writeFile(path("both.txt"), kInput);
    load(path("both.txt"), path("both.txt"));
    scribe.save(path("both.txt"));
    EXPECT_EQ(show(readFile(path("both.txt"))), show(kWritten));
    EXPECT_EQ(listing(), (std::vector<std::string>{"both.txt"}));
}

TEST_P(ScribeSaveTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    fs::create_directories(folder / "real");
    writeFile(path("in.txt"), kInput);
    writeFile(path("real/out.txt"), "old\n");
    fs::create_symlink(folder / "real" / "out.txt", folder / "link.txt");
    load(path("in.txt"), path("link.txt"));
    scribe.save(path("link.txt"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.txt")));
    EXPECT_EQ(show(readFile(path("real/out.txt"))), show(kWritten));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "link.txt", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
}

TEST_P(ScribeSaveTest, FailedSaveLeavesAnEarlierFileAsItWasAndNothingElse) {
    writeFile(path("in.txt"), "e\n\nA(x t)\n1\n");  // no table named result
    writeFile(path("old.txt"), "earlier result\n");
    load(path("in.txt"), path("old.txt"));
    for (const char* name : {"old.txt", "new.txt"}) {
        expectRaises([&] { scribe.save(path(name)); }, "Database",
                     "const Table& getTableNamed(std::string)",
                     "There is no table named: 'result'!");
    }
    EXPECT_EQ(readFile(path("old.txt")), "earlier result\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "old.txt"}));
}

TEST_P(ScribeSaveTest, SaveIntoAMissingFolderOrOntoAFolderCannotOpen) {
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), path("nowhere/out.txt"));
    fs::create_directories(folder / "sub");
    for (const std::string& name : {path("nowhere/out.txt"), path("sub")}) {
        expectRaises([&] { scribe.save(name); }, "Scribe", "void save(std::string)",
                     "Can't open file: '" + name + "'!");
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST_P(ScribeSaveTest, SaveRefusesAReadOnlyFileAndAReadOnlyFolder) {
    if (ignoresPermissions())
        GTEST_SKIP() << "this user may write whatever the permission bits say";
    writeFile(path("in.txt"), kInput);
    writeFile(path("locked.txt"), "keep me\n");
    fs::permissions(path("locked.txt"), fs::perms::owner_read, fs::perm_options::replace);
    load(path("in.txt"), path("locked.txt"));
    expectRaises([&] { scribe.save(path("locked.txt")); }, "Scribe", "void save(std::string)",
                 "Can't open file: '" + path("locked.txt") + "'!");
    EXPECT_EQ(readFile(path("locked.txt")), "keep me\n");

    fs::create_directories(folder / "shut");
    fs::permissions(folder / "shut", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    expectRaises([&] { scribe.save(path("shut/out.txt")); }, "Scribe", "void save(std::string)",
                 "Can't open file: '" + path("shut/out.txt") + "'!");
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_TRUE(fs::is_empty(folder / "shut"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "locked.txt", "shut"}));
}

TEST_P(ScribeSaveTest, WritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    if (ignoresPermissions())
        GTEST_SKIP() << "this user may write whatever the permission bits say";
    writeFile(path("in.txt"), kInput);
    fs::create_directories(folder / "shut");
    writeFile(path("shut/out.txt"), "old\n");
    fs::permissions(folder / "shut", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    load(path("in.txt"), path("shut/out.txt"));
    scribe.save(path("shut/out.txt"));
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(show(readFile(path("shut/out.txt"))), show(kWritten));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "shut"), fs::directory_iterator()), 1);
}

TEST_P(ScribeSaveTest, FullDeviceIsACantWriteError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), "/dev/full");
    expectRaises([&] { scribe.save("/dev/full"); }, "Scribe", "void save(std::string)",
                 "Can't write file: '/dev/full'!");
}

// The file beginSave() starts, when the save that follows does not finish it.
TEST_F(ScribeFileTest, AStartedFileThatNoSaveFinishesIsRemoved) {
    writeFile(path("in.txt"), kInput);
    writeFile(path("bad.txt"), "e\n\nA(x t, y t)\n1\n");
    writeFile(path("out.txt"), "earlier result\n");
    // Started after a load and left (as when the evaluation fails), or before a load that fails.
    for (Start start : {Start::AfterLoad, Start::BeforeLoad}) {
        {
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            if (start == Start::AfterLoad) {
                s.load(path("in.txt"));
                s.beginSave(path("out.txt"));
            } else {
                s.beginSave(path("out.txt"));
                EXPECT_THROW(s.load(path("bad.txt")), Exception);
            }
            EXPECT_EQ(listing().size(), 4u) << "the file is started beside its target";
        }
        EXPECT_EQ(readFile(path("out.txt")), "earlier result\n");
        EXPECT_EQ(listing(), (std::vector<std::string>{"bad.txt", "in.txt", "out.txt"}));
    }
}

TEST_F(ScribeFileTest, SavingElsewhereThanStartedTakesTheCopyBack) {
    writeFile(path("in.txt"), kInput);
    scribe.load(path("in.txt"));
    scribe.beginSave(path("first.txt"));
    scribe.save(path("second.txt"));
    EXPECT_EQ(show(readFile(path("second.txt"))), show(kWritten));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "second.txt"}));
    // And once more, from the copy taken back.
    scribe.save(path("third.txt"));
    EXPECT_EQ(show(readFile(path("third.txt"))), show(kWritten));
}

TEST_F(ScribeFileTest, AStartedFileFreesTheInputTextUnlessAValueUsesIt) {
    struct Case {
        std::string input;
        bool freed;
    };
    const Case cases[] = {
        {kInput, true},
        // The value's text stays where it was read.
        {"e\n\nresult(v t)\na value longer than eight bytes\n", false},
    };
    for (const Case& c : cases) {
        writeFile(path("in.txt"), c.input);
        std::string table = c.input.substr(c.input.find("result("));
        {
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            s.load(path("in.txt"));
            std::weak_ptr<const std::string> text = ScribePeer::inputtext(s);
            ASSERT_FALSE(text.expired());
            s.beginSave(path("out.txt"));
            EXPECT_EQ(text.expired(), c.freed) << show(c.input);
            s.save(path("out.txt"));
            EXPECT_EQ(show(readFile(path("out.txt"))), show(c.input + "\n" + table + "\n"));
        }
        {
            // Started first, the input is copied as it is read and never held whole.
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            s.beginSave(path("out.txt"));
            s.load(path("in.txt"));
            EXPECT_TRUE(ScribePeer::inputtext(s).expired());
            s.save(path("out.txt"));
            EXPECT_EQ(show(readFile(path("out.txt"))), show(c.input + "\n" + table + "\n"));
        }
    }
}

TEST_F(ScribeFileTest, ACopyLostWithItsStartedFileIsACantWriteError) {
    writeFile(path("in.txt"), kInput);
    scribe.load(path("in.txt"));
    scribe.beginSave(path("out.txt"));
    for (const std::string& name : listing())
        if (name[0] == '.') fs::remove(folder / name);
    expectRaises([&] { scribe.save(path("other.txt")); }, "Scribe", "void save(std::string)",
                 "Can't write file: '" + path("other.txt") + "'!");
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt"}));
}

}  // namespace
