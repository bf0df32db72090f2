#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace relam::cli {

// Which prompt a line is asked for: the first line of a statement, or one that continues a
// statement left open.
enum class Prompt { Statement, Continuation };

extern const char kStatementPrompt[];
extern const char kContinuationPrompt[];

// Where the shell's input comes from.
class LineReader {
  public:
    virtual ~LineReader() = default;

    // The next piece of input: a line ended by LF, the last line of the input without one, or
    // (from readers that bound their pieces) a part of a long line. Nothing at the end of the
    // input, or when reading fails.
    virtual std::optional<std::string> read(Prompt prompt) = 0;
    // True when a person types the input at a terminal.
    virtual bool isInteractive() const = 0;
    // True when the last read() was cut short by the user (Ctrl-C at a terminal): it returned an
    // empty piece, and the statement being typed is to be dropped.
    virtual bool wasInterrupted() const { return false; }
};

// Reads plain lines from a stream, in pieces of at most kPieceBytes bytes so that a line without
// end never fills memory. With a prompt stream it writes the prompt there before each line and
// counts as interactive (a terminal without line editing); without one it writes nothing.
class StreamLineReader : public LineReader {
  public:
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

    explicit StreamLineReader(std::istream& in, std::ostream* prompts = nullptr)
        : in(in), prompts(prompts) {}

    std::optional<std::string> read(Prompt prompt) override;
    bool isInteractive() const override { return prompts != nullptr; }

  private:
    std::istream& in;
    std::ostream* prompts;
    // Within a line longer than a piece, where no prompt is due.
    bool midLine = false;
};

}  // namespace relam::cli
