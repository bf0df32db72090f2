/*
 * Checks that StreamLineReader hands out its input line by line, with line ends kept, in pieces of
 * at most kPieceBytes. It writes a prompt before each line only when it is given a prompt stream.
 */
#include "cli/linereader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace relam::cli {
namespace {

// Reads until read returns no value, which happens at the end of the input.
std::vector<std::string> pieces(LineReader& reader) {
    std::vector<std::string> all;
    while (auto piece = reader.read(Prompt::Statement)) all.push_back(*piece);
    return all;
}

TEST(StreamLineReaderTest, GivesLinesWithTheirEndsAndTheLastOneWithout) {
    std::istringstream in("R\n\nunion(R, S)\r\nlast");
    StreamLineReader reader(in);
    EXPECT_FALSE(reader.isInteractive());
    EXPECT_EQ(pieces(reader), (std::vector<std::string>{"R\n", "\n", "union(R, S)\r\n", "last"}));
}

// A line of 2 * kPieceBytes + 3 bytes comes out as two full pieces, then the last three bytes with
// the line end.
TEST(StreamLineReaderTest, CutsALongLineIntoBoundedPiecesAndPromptsOncePerLine) {
    const std::size_t size = StreamLineReader::kPieceBytes;
    std::istringstream in(std::string(2 * size + 3, 'x') + "\nR\n");
    std::ostringstream prompts;
    StreamLineReader reader(in, &prompts);
    EXPECT_TRUE(reader.isInteractive());
    std::vector<std::string> all = pieces(reader);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], std::string(size, 'x'));
    EXPECT_EQ(all[1], std::string(size, 'x'));
    EXPECT_EQ(all[2], "xxx\n");
    EXPECT_EQ(all[3], "R\n");
    // One prompt for each of the two lines, and one for the end of the input.
    EXPECT_EQ(prompts.str(), "relam> relam> relam> ");
}

}  // namespace
}  // namespace relam::cli
