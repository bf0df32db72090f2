#pragma once

#include <string>
#include <vector>

namespace relam {

// The one-operator language: a keyword applied to table names, "union(A,B)".
//
// Cuts an operator call into its tokens: the text before the first "(", then each piece ended
// by a ",", or by a ")" once no "," is left. Text after the last delimiter is dropped, and a
// text without "(" has no tokens. Nothing is trimmed. Linear in the text's length.
std::vector<std::string> operatorCallTokens(const std::string& e);

}  // namespace relam
