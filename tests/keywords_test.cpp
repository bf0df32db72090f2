// Every keyword of the command table, aliases included, must be where readers and tools find the
// language: the README's keyword table, the fuzzer's dictionary and the random program
// generator of the tests.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "generatedkeywords.h"
#include "relam/expression/commands.h"

namespace relam {
namespace {

// Reads a file relative to RELAM_SOURCE_DIR. If it cannot be opened, the failure is recorded and
// the empty text that results makes every keyword check fail as well.
std::string sourceFile(const std::string& path) {
    std::ifstream in(std::string(RELAM_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The `quoted` words of the first column of the table under the heading "### Keywords".
std::set<std::string> readmeKeywords(const std::string& readme) {
    std::set<std::string> words;
    std::istringstream lines(readme);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        // Any heading line ends the section unless it is exactly the keywords heading, so a table
        // under a later heading is not read.
        if (line.rfind("#", 0) == 0) {
            inSection = line == "### Keywords";
            continue;
        }
        if (!inSection || line.rfind("|", 0) != 0) continue;
        // The first cell runs from after the leading bar to the next bar, or to the end of the
        // line if there is none. Header and separator rows hold no backticks and add nothing.
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t open = cell.find('`'); open != std::string::npos;) {
            std::size_t close = cell.find('`', open + 1);
            // An unmatched backtick ends the scan of that cell.
            if (close == std::string::npos) break;
            words.insert(cell.substr(open + 1, close - open - 1));
            open = cell.find('`', close + 1);
        }
    }
    return words;
}

// The tokens of a libFuzzer dictionary: one quoted string a line, optionally after `name=`,
// with \\, \" and \xNN escapes.
std::set<std::string> dictionaryTokens(const std::string& dictionary) {
    std::set<std::string> tokens;
    std::istringstream lines(dictionary);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The first and last quotes on the line bound the token, which skips any name= prefix;
        // lines without two quotes are passed over.
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        if (open == std::string::npos || close <= open) continue;
        std::string token;
        for (std::size_t i = open + 1; i < close; ++i) {
            // A \xNN escape needs both hex digits before the closing quote, and it becomes one raw
            // byte.
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
                token.push_back(static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < close) {
                token.push_back(line[++i]);
            } else {
                token.push_back(line[i]);
            }
        }
        tokens.insert(token);
    }
    return tokens;
}

std::set<std::string> generatedKeywords() {
    std::set<std::string> words;
    // The aliases of the generator's unary and binary keywords count as well as their main
    // spellings.
    for (const auto* list : {&::test::kGeneratedUnary, &::test::kGeneratedBinary}) {
        for (const ::test::GeneratedKeyword& entry : *list) {
            words.insert(entry.keyword);
            words.insert(entry.aliases.begin(), entry.aliases.end());
        }
    }
    return words;
}

TEST(KeywordsTest, ParsersOfTheListsReadTheirFormats) {
    EXPECT_EQ(
        readmeKeywords("### Keywords\n\n| Keyword | x |\n|---|---|\n| `a` (`b`), `c` | `d` |\n"
                       "\n### Next\n| `e` | |\n"),
        (std::set<std::string>{"a", "b", "c"}));
    // The comment line is skipped, the named entry's two hex escapes give two raw bytes, and the
    // last line's escapes give a backslash followed by a quote.
    EXPECT_EQ(dictionaryTokens("# comment\n\"union\"\nkw=\"\\xcf\\x80\"\n\"\\\\\\\"\"\n"),
              (std::set<std::string>{"union", "\xcf\x80", "\\\""}));
}

TEST(KeywordsTest, EveryKeywordIsInTheReadmeTheFuzzDictionaryAndTheGenerator) {
    const std::set<std::string> readme = readmeKeywords(sourceFile("README.md"));
    const std::set<std::string> dictionary = dictionaryTokens(sourceFile("fuzz/relam.dict"));
    const std::set<std::string> generated = generatedKeywords();
    std::set<std::string> keywords;
    // Only each command's main keyword is checked against the three lists.
    for (const Command& command : allCommands()) {
        const std::string keyword = command.keyword;
        keywords.insert(keyword);
        EXPECT_EQ(readme.count(keyword), 1u) << keyword << " is not in README.md's keyword table";
        EXPECT_EQ(dictionary.count(keyword), 1u) << keyword << " is not in fuzz/relam.dict";
        EXPECT_EQ(generated.count(keyword), 1u) << keyword << " is not in generatedkeywords.h";
    }
    // And the README's table names no keyword the language lacks.
    for (const std::string& word : readme) {
        // The dictionary and the generator are not checked in reverse, so they may hold tokens
        // beyond the keywords.
        EXPECT_EQ(keywords.count(word), 1u) << word << " in README.md is no keyword";
    }
}

}  // namespace
}  // namespace relam
