#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relam {

// Text made safe for a terminal column: every character of the result is a printable UTF-8
// code point that advances the cursor, so columns of it line up and nothing in a value can
// move the cursor, change the terminal's state or reorder the line.
//
// Escaped: TAB, LF and CR as \t, \n and \r; the other C0 controls and DEL as \xHH; the C1
// controls and the invisible formatting characters (zero-width marks and joiners, the line
// and paragraph separators, the direction embeddings, overrides and isolates, the byte-order
// mark) as \uHHHH; every byte that is not part of a well-formed UTF-8 sequence (overlong forms
// and surrogates included) as \xHH. Hex digits are lower case. A backslash stays as it is, so
// the display is meant for reading, not for reading back.
//
// Appends the safe form of `text` to `out`.
void appendDisplayText(std::string& out, std::string_view text);

// The number of code points of `text`, which must be well-formed UTF-8 (such as the result of
// appendDisplayText): its width in terminal columns, wide characters counted as one.
std::size_t displayWidth(std::string_view text);

}  // namespace relam
