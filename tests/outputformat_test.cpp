/*
 * Tests writeTable, which writes a Table to a stream in a chosen OutputFormat, the lookups between
 * format names and values, and the markdown and latex cell escaping. people and awkward build
 * fixture tables, and written captures writeTable's output as one string for exact comparison. The
 * relam format's refusals are checked as OutputFormat errors that leave the stream empty. A large
 * table checks that output handed over in pieces arrives complete in every format.
 */
#include "relam/files/outputformat.h"
#include "relam/files/markupformats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "tablemaker.h"

namespace relam::cli {
namespace {

using test::expectError;
using test::makeTable;
using test::raised;

// A table of three rows: a plain one, one of letters of several bytes, and one with NULL.
relam::Table people() {
    // Only two rows go through makeTable. The third is added with setRow and holds a default Data,
    // which every format here prints as NULL, except CSV, which leaves the field empty.
    relam::Table t = makeTable("people", {"name string", "id int"},
                               {{"Anna", "1"}, {"\xE6\x97\xA5\xE6\x9C\xAC", "22"}});
    t.setRow(Row(std::vector<Data>{Data(), Data("3")}));
    return t;
}

// Values that would break lines or columns, and a header that needs the same care.
relam::Table awkward() {
    // The second attribute name holds a tab, so headers need escaping too. The last row has a lone
    // 0xff byte and an empty value.
    return makeTable("odd", {"a string", "tab\there string", "c string"},
                     {{"x\ty", "back\\slash", "two\nlines"},
                      {"\x1b[31mred", "caf\xC3\xA9", "\r"},
                      {"\xff", "", "q\"uote,"}});
}

// Uses writeTable's default null text.
std::string written(const relam::Table& table, OutputFormat format) {
    std::ostringstream out;
    writeTable(out, table, format);
    return out.str();
}

TEST(OutputFormatTest, TableAlignsColumnsUnderARuleAndCountsRows) {
    // Each column is padded to its widest cell with one blank on each side, except that the last
    // column gets no trailing padding, and the rule is two longer than that width. The row of
    // several bytes gets three blanks of padding where its byte count would give fewer.
    EXPECT_EQ(written(people(), OutputFormat::Table),
              " name | id\n"
              "------+----\n"
              " Anna | 1\n"
              " \xE6\x97\xA5\xE6\x9C\xAC   | 22\n"
              " NULL | 3\n"
              "(3 rows)\n");
}

TEST(OutputFormatTest, TableShowsControlsAndBadBytesEscapedAndAlignsTheirEscapes) {
    // Widths are measured on the escaped text: "\x1b[31mred" escapes to 11 characters, so column
    // a's rule has 13 dashes. A backslash is left as it is here, unlike in TSV.
    EXPECT_EQ(written(awkward(), OutputFormat::Table),
              " a           | tab\\there  | c\n"
              "-------------+------------+------------\n"
              " x\\ty        | back\\slash | two\\nlines\n"
              " \\x1b[31mred | caf\xC3\xA9       | \\r\n"
              " \\xff        |            | q\"uote,\n"
              "(3 rows)\n");
}

TEST(OutputFormatTest, TableCountsOneRowAndNoRows) {
    // The rule is two dashes longer than the 11-character header, and one row is counted in the
    // singular.
    EXPECT_EQ(written(makeTable("T", {"longer_name int"}, {{"x"}}), OutputFormat::Table),
              " longer_name\n"
              "-------------\n"
              " x\n"
              "(1 row)\n");
    // With no rows the header and rule still appear.
    EXPECT_EQ(written(makeTable("T", {"a int", "b int"}), OutputFormat::Table),
              " a | b\n"
              "---+---\n"
              "(0 rows)\n");
}

TEST(OutputFormatTest, CsvIsTheCsvWriters) {
    // CSV has no row count and escapes nothing but quotes. A value with a line break, a double
    // quote or a comma is quoted with its inner quotes doubled. An empty string is quoted too,
    // which keeps it apart from the bare empty field of NULL.
    EXPECT_EQ(written(people(), OutputFormat::Csv),
              "name,id\nAnna,1\n\xE6\x97\xA5\xE6\x9C\xAC,22\n,3\n");
    EXPECT_EQ(written(awkward(), OutputFormat::Csv),
              "a,tab\there,c\n"
              "x\ty,back\\slash,\"two\nlines\"\n"
              "\x1b[31mred,caf\xC3\xA9,\"\r\"\n"
              "\xff,\"\",\"q\"\"uote,\"\n");
    EXPECT_EQ(written(makeTable("T", {"a int"}), OutputFormat::Csv), "a\n");
}

TEST(OutputFormatTest, TsvEscapesBackslashTabAndLineBreaks) {
    // TSV spells NULL as NULL and puts a backslash before backslash, tab, newline and carriage
    // return. Other control bytes, quotes and commas pass through unchanged.
    EXPECT_EQ(written(people(), OutputFormat::Tsv),
              "name\tid\nAnna\t1\n\xE6\x97\xA5\xE6\x9C\xAC\t22\nNULL\t3\n");
    EXPECT_EQ(written(awkward(), OutputFormat::Tsv),
              "a\ttab\\there\tc\n"
              "x\\ty\tback\\\\slash\ttwo\\nlines\n"
              "\x1b[31mred\tcaf\xC3\xA9\t\\r\n"
              "\xff\t\tq\"uote,\n");
    EXPECT_EQ(written(makeTable("T", {"a int", "b int"}), OutputFormat::Tsv), "a\tb\n");
}

TEST(OutputFormatTest, RelamIsAnInputFileOfTheResult) {
    // The table is renamed result. The output is a select[](result) line, a blank line, the schema
    // line, comma-joined rows and a closing blank line.
    EXPECT_EQ(written(people(), OutputFormat::Relam),
              "select[](result)\n\nresult(name string, id int)\nAnna,1\n"
              "\xE6\x97\xA5\xE6\x9C\xAC,22\nNULL,3\n\n");
    EXPECT_EQ(written(makeTable("T", {"a int"}), OutputFormat::Relam),
              "select[](result)\n\nresult(a int)\n\n");
}

// What the relam format cannot read back is refused, naming the attribute and the row, before
// a byte is written.
TEST(OutputFormatTest, RelamRefusesWhatItCannotReadBack) {
    struct Case {
        const char* what;
        relam::Table table;
        NullText nullText;
        const char* reason;
    };
    const std::string value = "The relam format cannot hold the value of attribute ";
    const std::string name = "The relam format cannot hold the attribute ";
    const std::string csv = ": write the result with --format csv!";
    // Rows are counted from 1. An empty value alone in a one-attribute row would write an empty
    // line, and with the NULL text "NA" the text NA would read back as NULL.
    const Case cases[] = {
        {"a comma", makeTable("T", {"a int", "b int"}, {{"1", "2"}, {"3", "x,y"}}), NullText(),
         "'b' in row 2 (a comma)"},
        {"a line feed", makeTable("T", {"a int"}, {{"x\ny"}}), NullText(),
         "'a' in row 1 (a line break)"},
        {"a carriage return", makeTable("T", {"a int"}, {{"x\r"}}), NullText(),
         "'a' in row 1 (a line break)"},
        {"an empty value alone", makeTable("T", {"a int"}, {{"x"}, {""}}), NullText(),
         "'a' in row 2 (an empty value alone in its row, an empty line)"},
        {"a text spelled as NULL", makeTable("T", {"a int", "b int"}, {{"NA", "1"}}),
         NullText("NA"), "'a' in row 1 (a text that reads back as NULL)"},
        {"a parenthesis in a name", makeTable("T", {"f(x) int"}), NullText(),
         "'f(x)' (a parenthesis)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        // A reason that names a row concerns a value and takes the value prefix. Any other reason
        // concerns an attribute name.
        const bool isName = std::string(c.reason).find(" in row ") == std::string::npos;
        expectError(raised([&] { writeTable(out, c.table, OutputFormat::Relam, c.nullText); }),
                    "OutputFormat", "void writeTable(std::ostream&, const Table&)",
                    (isName ? name : value) + c.reason + csv, c.what);
        // The empty stream shows every check runs before writing starts.
        EXPECT_EQ(out.str(), "");
    }
    // A NULL spelled by the NULL text, and blanks inside values and types, read back.
    relam::Table held = makeTable("T", {"a varchar(10)", "b string"}, {{" x ", "y"}});
    held.setRow(Row(std::vector<Data>{Data("z"), Data()}));
    // Parentheses inside a type such as varchar(10) are written as they are; the refusal applies
    // only to parentheses in names.
    EXPECT_EQ(written(held, OutputFormat::Relam),
              "select[](result)\n\nresult(a varchar(10), b string)\n x ,y\nz,NULL\n\n");
}

// Output is handed to the stream in pieces of many lines; a table of several pieces must come out
// whole and in order in every format.
TEST(OutputFormatTest, LargeTablesComeOutWholeInEveryFormat) {
    test::Rows rows;
    std::string table = " n     | text\n-------+------------------\n";
    std::string csv = "n,text\n";
    std::string tsv = "n\ttext\n";
    std::string relam = "select[](result)\n\nresult(n int, text string)\n";
    const std::string text(16, 't');
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({n, text});
        // Pads n to the width of "19999" plus one blank. For example "7" gets 6 - 1 = 5 blanks
        // before "| ".
        table += " " + n + std::string(6 - n.size(), ' ') + "| " + text + "\n";
        csv += n + "," + text + "\n";
        tsv += n + "\t" + text + "\n";
        relam += n + "," + text + "\n";
    }
    table += "(20000 rows)\n";
    relam += "\n";
    const relam::Table big = makeTable("big", {"n int", "text string"}, rows);
    // Compared without printing half a megabyte on a failure.
    auto expectWritten = [&](OutputFormat format, const std::string& expected) {
        const std::string out = written(big, format);
        EXPECT_EQ(out.size(), expected.size()) << outputFormatName(format);
        EXPECT_TRUE(out == expected) << outputFormatName(format);
    };
    expectWritten(OutputFormat::Table, table);
    expectWritten(OutputFormat::Csv, csv);
    expectWritten(OutputFormat::Tsv, tsv);
    expectWritten(OutputFormat::Relam, relam);
}

TEST(OutputFormatTest, FormatsAreChosenByTheirExactName) {
    const OutputFormat all[] = {OutputFormat::Table, OutputFormat::Csv, OutputFormat::Tsv,
                                OutputFormat::Relam};
    const char* names[] = {"table", "csv", "tsv", "relam"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outputFormatName(all[i]), names[i]);
        EXPECT_EQ(findOutputFormat(names[i]), all[i]) << names[i];
        EXPECT_EQ(outputFormatNamed(names[i]), all[i]) << names[i];
    }
    // Matching is exact: a change of case, a trailing blank, a prefix or the empty name each gives
    // nullopt.
    for (const char* unknown : {"", "TABLE", "csv ", "json", "tab"}) {
        EXPECT_EQ(findOutputFormat(unknown), std::nullopt) << unknown;
    }
}

TEST(OutputFormatTest, AnUnknownNameIsReportedWithTheKnownOnes) {
    const char function[] = "OutputFormat outputFormatNamed(const std::string&)";
    expectError(
        raised([] { outputFormatNamed("json"); }), "OutputFormat", function,
        "Unknown output format 'json': the formats are table, csv, tsv, relam, markdown, latex!");
    // The unknown name is echoed with its escape byte written as the text \x1b.
    expectError(raised([] { outputFormatNamed("\x1b[2J"); }), "OutputFormat", function,
                "Unknown output format '\\x1b[2J': the formats are table, csv, tsv, relam, "
                "markdown, latex!");
}

}  // namespace
}  // namespace relam::cli

namespace relam {
namespace {

// Every value is escaped so that it cannot start markup, end a cell or run a command.
TEST(MarkupFormatTest, CellsAreEscapedForTheirFormat) {
    struct Case {
        std::string value;
        std::string markdown;
        std::string latex;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a|b\\c", "a\\|b\\\\c", "a\\textbar{}b\\textbackslash{}c"},
        {"*x* _y_ `z` [l](u) <b>&amp;", "\\*x\\* \\_y\\_ \\`z\\` \\[l\\](u) \\<b\\>\\&amp;",
         "*x* \\_y\\_ `z` [l](u) \\textless{}b\\textgreater{}\\&amp;"},
        {"# title", "\\# title", "\\# title"},
        {"-5", "-5", "-5"},
        {"- item", "\\- item", "- item"},
        {"{$x^2$} 50% ~", "{$x^2$} 50% \\~",
         "\\{\\$x\\textasciicircum{}2\\$\\} 50\\% \\textasciitilde{}"},
        {"two\nlines\r\nthree", "two<br>lines<br>three", "\\shortstack[l]{two\\\\lines\\\\three}"},
        {"\\end{tabular}", "\\\\end{tabular}", "\\textbackslash{}end\\{tabular\\}"},
        {std::string("bell\x07"), "bell\\\\x07", "bell\\textbackslash{}x07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markdownCell(c.value), c.markdown) << c.value;
        EXPECT_EQ(latexCell(c.value), c.latex) << c.value;
    }
}

}  // namespace
}  // namespace relam
