#include "relam/files/displaytext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace relam::cli {
namespace {

// The angle brackets make empty output and leading or trailing escapes visible in failure
// messages.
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

// Plain UTF-8 encoder. For 0xE9: two bytes, lead 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 &
// 0x3F) = 0xA9.
std::string encode(std::uint32_t code) {
    std::string out;
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    // Indexed by length; the entries at 0 and 1 are never used.
    const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out.push_back(static_cast<char>(leads[length] | (code >> (6 * (length - 1)))));
    for (int i = length - 2; i >= 0; --i) {
        out.push_back(static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3F)));
    }
    return out;
}

// The plain way to tell a well-formed sequence: gather its bits, then ask whether they name a
// scalar value that encodes back to the same bytes (which rules out overlong forms).
bool wellFormed(const std::string& bytes, std::uint32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    // 0x7F >> size keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    code = lead & (0x7F >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const unsigned char next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
    }
    // Code points above U+10FFFF and the surrogates D800 to DFFF are not scalar values.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // C0 80 gathers to 0, which encodes as the single byte 00, so the comparison rejects it as
    // overlong.
    return encode(code) == bytes;
}

// The length a lead byte announces; 0 for a byte that cannot start a sequence.
std::size_t announcedLength(unsigned char lead) {
    // 0x80 to 0xBF are continuation bytes and 0xF8 and above start nothing, so both give 0.
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    return 0;
}

// Every sequence a non-ASCII lead byte starts is either kept (or, for an invisible character,
// shown as its code point) when it is well formed, or has its lead byte escaped when it is not.
void expectShownLikeThePlainCheck(const std::string& bytes) {
    std::string out;
    appendDisplayText(out, bytes);
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    char leadEscape[8];
    std::snprintf(leadEscape, sizeof leadEscape, "\\x%02x", lead);
    std::uint32_t code = 0;
    // Only a sequence whose byte count equals the length its lead announces can be kept whole.
    if (announcedLength(lead) == bytes.size() && wellFormed(bytes, code)) {
        char codeEscape[12];
        std::snprintf(codeEscape, sizeof codeEscape, "\\u%04x", static_cast<unsigned>(code));
        EXPECT_TRUE(out == bytes || out == codeEscape) << shown(bytes) << " gave " << out;
    } else {
        // Only the lead's \x escape at the start is checked, since how the following bytes are
        // shown depends on what they are.
        EXPECT_EQ(out.compare(0, 4, leadEscape), 0) << shown(bytes) << " gave " << out;
    }
}

TEST(DisplayTextTest, KeepsExactlyTheWellFormedSequences) {
    // Every non-ASCII lead with every second byte: 128 × 256 pairs.
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
            // Leads announcing no sequence or a two-byte one are judged on two bytes alone.
            if (announcedLength(static_cast<unsigned char>(lead)) <= 2) {
                expectShownLikeThePlainCheck(bytes);
                continue;
            }
            // Third and fourth bytes on both sides of the continuation range.
            for (unsigned third : {0x41u, 0x80u, 0x9Fu, 0xA0u, 0xBFu, 0xC0u}) {
                // Cutting back to two bytes drops the previous third byte before the next is
                // tried.
                bytes.resize(2);
                bytes.push_back(static_cast<char>(third));
                if (announcedLength(static_cast<unsigned char>(lead)) == 3) {
                    expectShownLikeThePlainCheck(bytes);
                    continue;
                }
                for (unsigned fourth : {0x41u, 0x80u, 0xBFu, 0xC0u}) {
                    bytes.resize(3);
                    bytes.push_back(static_cast<char>(fourth));
                    expectShownLikeThePlainCheck(bytes);
                }
            }
        }
    }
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
    // Width counts code points, not bytes: five bytes holding two two-byte letters and a "t" count
    // 3, and a four-byte character with "!" counts 2.
    for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace relam::cli
