/*
 * Checks that an Exception keeps the source, function and message texts it was built with, and
 * that streaming it writes a fixed first line and then one four-space-indented line each for
 * class, function and reason. Each line ends in a newline.
 */
#include "exception.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(ExceptionTest, KeepsItsThreeTexts) {
    Exception e("Scribe", "void load(std::string)", "Can't open file: 'missing.txt'!");
    EXPECT_EQ(e.getSource(), "Scribe");
    EXPECT_EQ(e.getFunction(), "void load(std::string)");
    EXPECT_EQ(e.getMessage(), "Can't open file: 'missing.txt'!");

    // A copy must carry the same message as the original.
    Exception copy = e;
    EXPECT_EQ(copy.getMessage(), e.getMessage());
}

TEST(ExceptionTest, ReportIsFourIndentedLines) {
    struct Case {
        const char* what;
        // Each case holds its Exception by value, so the static array builds all three once and
        // the loop only streams them.
        Exception e;
        const char* report;
    };
    static const Case cases[] = {
        {"a file error",
         Exception("Scribe", "void load(std::string)", "Can't open file: 'missing.txt'!"),
         "Your movement has raised an exception!\n"
         "    Class: Scribe\n"
         "    Function: void load(std::string)\n"
         "    Reason: Can't open file: 'missing.txt'!\n"},
        {"empty fields keep their labels", Exception("", "", ""),
         "Your movement has raised an exception!\n"
         "    Class: \n"
         "    Function: \n"
         "    Reason: \n"},
        {"a line end inside a field is written unchanged", Exception("A", "f", "two\nlines"),
         "Your movement has raised an exception!\n"
         "    Class: A\n"
         "    Function: f\n"
         "    Reason: two\nlines\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // The labels stay even when their field is empty. A line end inside the reason is written
        // as it stands, with no indent after it.
        out << c.e;
        EXPECT_EQ(out.str(), c.report) << c.what;
    }
}
