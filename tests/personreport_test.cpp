#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/failurereport.h"
#include "errors.h"

namespace relam::cli {
namespace {

std::string written(const Exception& e, ReportStyle style) {
    std::ostringstream out;
    writeReport(out, e, style);
    return out.str();
}

// What the workbench adds for a person never reaches the file form's report: each richer
// report is written there exactly as the plain one it extends.
TEST(PersonReportTest, TheFileFormReportStaysThePlainOne) {
    struct Case {
        Exception richer;
        Exception plain;
    };
    const Case cases[] = {
        {errors::unknownAttribute(errors::signatures::kSelect, "nme", {"sid", "name"}),
         errors::unknownAttribute(errors::signatures::kSelect, "nme")},
        {errors::noTableNamed("s", {"S", "P"}), errors::noTableNamed("s")},
        {errors::schemaMismatch(errors::signatures::kUnion, "union", "(a int)", "(b int)",
                                "rename[b -> a]"),
         errors::schemaMismatch(errors::signatures::kUnion)},
        {errors::rowWidthMismatchOnLine(5, "T", 2, 1), errors::rowWidthMismatch()},
        {errors::whileReading(errors::emptyCsvInput(), "x.csv"), errors::emptyCsvInput()},
        {withProgramExcerpt(errors::noTableNamed("s").placedAt(1, 3), "a\nb s\n"),
         errors::noTableNamed("s")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.richer, ReportStyle::FileForm),
                  written(c.plain, ReportStyle::FileForm));
        EXPECT_NE(written(c.richer, ReportStyle::Person), written(c.plain, ReportStyle::Person));
    }
}

TEST(PersonReportTest, APersonGetsTheReasonAndTheAdviceIndented) {
    EXPECT_EQ(written(errors::whileReading(errors::rowWidthMismatchOnLine(5, "T", 2, 1), "t.txt"),
                      ReportStyle::Person),
              "relam: error: t.txt: Line 5 has 1 value, table 'T' has 2 attributes!\n");
    EXPECT_EQ(written(errors::noTableNamed("Q", {}), ReportStyle::Person),
              "relam: error: There is no table named: 'Q'!\n  No table is loaded.\n");
    std::ostringstream out;
    writeOutOfMemoryReport(out, ReportStyle::Person);
    EXPECT_EQ(out.str(), "relam: error: Out of memory!\n");
}

// A fault placed in the program's text shows its line and a caret under it: columns count
// characters (π, ⋈ and é one each), a tab and a control character show in their safe form,
// which the caret follows, and a long line is cut to a window around the fault.
TEST(PersonReportTest, AFaultInTheProgramShowsItsLineAndACaret) {
    struct Case {
        const char* program;
        int line;
        int column;
        std::string shown;  // the two lines after the reason
    };
    const std::string longLine = std::string(100, 'a') + "X" + std::string(100, 'b');
    const Case cases[] = {
        {"project[nme](S)", 1, 9, "    project[nme](S)\n            ^\n"},
        {"X = π[a](R)\nσ[b = 'é'](X ⋈ Y) ⋈ Z", 2, 19,
         "    σ[b = 'é'](X ⋈ Y) ⋈ Z\n                      ^\n"},
        {"A\r\nunion(A,\tB", 2, 10, "    union(A,\\tB\n              ^\n"},
        {"project[a](S", 1, 13, "    project[a](S\n                ^\n"},
        {"", 1, 1, "    \n    ^\n"},
        {longLine.c_str(), 1, 101,
         "    ..." + std::string(60, 'a') + "X" + std::string(60, 'b') + "...\n" +
             std::string(4 + 3 + 60, ' ') + "^\n"},
    };
    const Exception plain = errors::noTableNamed("X");
    for (const Case& c : cases) {
        const Exception e = withProgramExcerpt(plain.placedAt(c.line, c.column), c.program);
        EXPECT_EQ(written(e, ReportStyle::Person),
                  "relam: error: There is no table named: 'X'!\n" + c.shown)
            << c.program;
    }
    // The place is the innermost one given; no place, or a line the text lacks, shows nothing.
    EXPECT_EQ(plain.placedAt(2, 3).placedAt(1, 1).getFaultLine(), 2);
    for (const Exception& e : {plain, plain.placedAt(3, 1)}) {
        EXPECT_EQ(written(withProgramExcerpt(e, "A\nB"), ReportStyle::Person),
                  "relam: error: There is no table named: 'X'!\n");
    }
}

}  // namespace
}  // namespace relam::cli
