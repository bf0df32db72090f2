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
        {errors::unsupportedOperator("column 1", "unknown keyword 'δ'", "δ", "duplicates"),
         errors::syntaxError("column 1", "unknown keyword 'δ'")},
        {errors::whileReading(errors::emptyCsvInput(), "x.csv"), errors::emptyCsvInput()},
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

}  // namespace
}  // namespace relam::cli
