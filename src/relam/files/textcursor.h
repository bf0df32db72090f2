#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace relam {

// The delimited read over the input text: takes the characters up to a delimiter and consumes
// the delimiter. A read that reaches the end instead takes what is left and marks the input
// exhausted; a read on an exhausted input takes nothing and leaves its target as it was. The
// format's edge cases (a last line without a line end, a header at the very end, a name read
// past the last line) all follow from these two rules.
//
// The text is either held whole by the caller or read from a stream a block at a time, as the
// reads need it. Read from a stream, every byte read is also written to a copy (when one is
// given), and each block is adopted by the text arena, so that values cut from it point into it;
// the arena keeps only the blocks that values use, and a block that nothing uses any more is
// read into again rather than freed (fresh memory costs more to touch than to fill). A piece that
// a read returns stays valid across the next read (or skipLineEnds()), however many blocks it
// moves on, but not across two.
//
// No line (nor any other delimited piece) may be longer than kLongestLine bytes: an input that
// never ends, such as /dev/zero, must end in a report rather than fill the memory.
class TextCursor {
  public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    static constexpr std::size_t kLongestLine = std::size_t{256} << 20;

    explicit TextCursor(std::string_view text) : text(text) {}
    TextCursor(std::istream& input, std::ostream& copy, std::size_t blockBytes = kBlockBytes)
        : input(&input), copy(&copy), blockBytes(blockBytes) {}
    // A stream read without a copy.
    explicit TextCursor(std::istream& input, std::size_t blockBytes = kBlockBytes)
        : input(&input), blockBytes(blockBytes) {}
    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;

    bool exhausted() const { return done; }

    // The number of the line at the read position, counting from 1 the line feeds that
    // readLine() and skipLineEnds() stepped over (other delimited reads are not counted).
    std::size_t lineNumber() const { return lineFeeds + 1; }

    // Steps over `prefix` when the unread text starts with it; returns whether it did.
    bool skip(std::string_view prefix);

    // Returns whether the read stopped at the delimiter. Raises "Line N is longer than ..."
    // when the piece would be longer than the longest line.
    bool readUpTo(char delimiter, std::string_view& target) {
        // Nearly every read ends within the block at hand.
        std::size_t end = done ? std::string_view::npos : text.find(delimiter, position);
        if (end == std::string_view::npos || end - position > longestLine)
            return readUpToAcrossBlocks(delimiter, target);
        target = text.substr(position, end - position);
        position = end + 1;
        return true;
    }

    // Lowers the longest line, for tests.
    void setLongestLine(std::size_t bytes) { longestLine = bytes; }

    // Tells the size of the stream, when it is a regular file: a smaller one is read in one
    // block of its size rather than a whole usual block. A wrong size costs only speed.
    void expectBytes(std::size_t bytes) { expected = bytes; }

    // A line up to its line feed, without the carriage return of a Windows line end.
    void readLine(std::string_view& target) {
        if (!readUpTo('\n', target)) return;
        ++lineFeeds;
        if (!target.empty() && target.back() == '\r') target.remove_suffix(1);
    }

    // The number of lines from the read position up to the first empty line or the end of the
    // text at hand: a bound on the rows of the block being read, for sizing its table. Read from
    // a stream, it sees only the current block.
    std::size_t linesBeforeEmptyLine() const;

    // Steps over the line ends (LF or CR LF) at the read position; returns whether any text is
    // left after them.
    bool skipLineEnds();

    // Reads what is left of a stream into the copy, unparsed; returns the bytes read from the
    // stream in all. 0 over a whole text.
    std::size_t drain();

    // The bytes read from the stream so far (all of them written to the copy); 0 over a whole
    // text.
    std::size_t bytesRead() const { return readSoFar; }

  private:
    // The bytes of one block and the storage they are read into.
    struct Block {
        explicit Block(std::size_t capacity);
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block();
        std::string_view text() const { return std::string_view(bytes, size); }
        char* bytes;
        std::size_t capacity;
        std::size_t size = 0;
    };

    // readUpTo() for a piece that does not end in the block at hand (or is too long).
    bool readUpToAcrossBlocks(char delimiter, std::string_view& target);
    // Reads the next block of the stream after the unread rest of the current one; returns
    // false, changing nothing, when the stream has nothing more.
    bool more();
    // Storage for a block of `bytes`: the previous block when nothing uses it any more.
    std::shared_ptr<Block> storageFor(std::size_t bytes);
    // Ends an operation that began with the block `atStart` at hand: when it moved on, that
    // block holds the pieces the read before returned, which must outlive this operation.
    void keepPrevious(std::shared_ptr<Block> atStart) {
        if (atStart != current) previous = std::move(atStart);
    }
    // Reads blocks until `count` bytes are unread or the stream ends.
    void ensureUnread(std::size_t count) {
        while (text.size() - position < count && more()) {
        }
    }

    std::string_view text;
    std::size_t position = 0;
    bool done = false;

    std::istream* input = nullptr;
    std::ostream* copy = nullptr;
    std::size_t blockBytes = kBlockBytes;
    std::size_t readSoFar = 0;
    std::size_t lineFeeds = 0;
    std::size_t longestLine = kLongestLine;
    std::size_t expected = 0;  // the size of the stream, 0 when not known
    std::shared_ptr<Block> current;
    std::shared_ptr<Block> previous;  // where the pieces read last may point
};

}  // namespace relam
