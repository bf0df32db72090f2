#include "cli/displaytext.h"

#include <gtest/gtest.h>

#include <string>

namespace relam::cli {
namespace {

std::string shown(const std::string& text) {
    std::string out = "<";
    appendDisplayText(out, text);
    return out + ">";
}

TEST(DisplayTextTest, EscapesWhatWouldMoveTheCursorOrHide) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"printable ASCII and backslash unchanged", "a b\\c~", "<a b\\c~>"},
        {"empty", "", "<>"},
        {"TAB, LF and CR by name", "a\tb\nc\rd", "<a\\tb\\nc\\rd>"},
        {"other C0 controls and DEL in hex", std::string("\0\x1b[31m\x07\x7f", 8),
         "<\\x00\\x1b[31m\\x07\\x7f>"},
        {"letters from two, three and four bytes kept", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
         "<\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80>"},
        {"the first non-control after C1 kept (no-break space)", "\xC2\xA0", "<\xC2\xA0>"},
        {"highest code point and the one before the surrogates kept",
         "\xF4\x8F\xBF\xBF\xED\x9F\xBF", "<\xF4\x8F\xBF\xBF\xED\x9F\xBF>"},
        {"C1 controls", "\xC2\x80\xC2\x9B", "<\\u0080\\u009b>"},
        {"direction override and isolate",
         "\xE2\x80\xAE"
         "abc\xE2\x81\xA6",
         "<\\u202eabc\\u2066>"},
        {"zero-width joiner, line separator, byte-order mark",
         "\xE2\x80\x8D\xE2\x80\xA8\xEF\xBB\xBF", "<\\u200d\\u2028\\ufeff>"},
        {"a lone continuation byte", "a\x80z", "<a\\x80z>"},
        {"a sequence cut by the end", "a\xE6\x97", "<a\\xe6\\x97>"},
        {"a sequence cut by an ASCII byte", "\xC3(", "<\\xc3(>"},
        {"overlong forms", "\xC0\x80\xE0\x80\x80", "<\\xc0\\x80\\xe0\\x80\\x80>"},
        {"a surrogate", "\xED\xA0\x80", "<\\xed\\xa0\\x80>"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", "<\\xf4\\x90\\x80\\x80\\xf5>"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.what;
}

TEST(DisplayTextTest, WidthCountsCodePoints) {
    struct Case {
        std::string text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9t\xC3\xA9", 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
        {"\xF0\x9F\x98\x80!", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace relam::cli
