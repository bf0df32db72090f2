#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace relam::cli {

// Which prompt a line is asked for: the first line of a statement, or one that continues a
// statement left open.
enum class Prompt { Statement, Continuation };

extern const char kStatementPrompt[];
extern const char kContinuationPrompt[];

// The prompt of a line that continues a statement in which `open` is left open (its quote,
// brackets and parentheses, outermost first): kContinuationPrompt when nothing is, otherwise
// the openers before the dots, "  (...> ", "  '...> ".
std::string continuationPrompt(const std::string& open);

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

    // What the statement being read leaves open, shown in the prompt of the next continuation
    // line (see continuationPrompt).
    void setOpen(std::string open) { openText = std::move(open); }
    // The words a person may complete with Tab (keywords, table and attribute names), asked
    // for when Tab is pressed; readers without line editing ignore them.
    void setCompletions(std::function<std::vector<std::string>()> words) {
        completionWords = std::move(words);
    }

  protected:
    std::string promptText(Prompt prompt) const {
        return prompt == Prompt::Statement ? std::string(kStatementPrompt)
                                           : continuationPrompt(openText);
    }
    std::vector<std::string> completions() const {
        return completionWords ? completionWords() : std::vector<std::string>();
    }

  private:
    std::string openText;
    std::function<std::vector<std::string>()> completionWords;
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
