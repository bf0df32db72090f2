#pragma once

#include <optional>
#include <string>

#include "cli/linereader.h"

struct editline;
struct history;

namespace relam::cli {

// Reads lines typed at the terminal on standard input with line editing (libedit, emacs keys,
// the user's ~/.editrc) and a history of earlier lines, written to standard output after the
// prompt. Only for a terminal: the shell uses StreamLineReader otherwise.
//
// The history file keeps the last kHistoryEntries lines that were not blank. It is read when the
// reader is made, when it is a regular file of at most kHistoryFileBytes bytes, and written
// after each line, so that it survives an interrupted shell; a new one is made readable by its
// owner only. A history file that cannot be read or written is left alone without a word: the
// shell works the same without it.
class EditLineReader : public LineReader {
  public:
    static constexpr int kHistoryEntries = 1000;
    static constexpr long kHistoryFileBytes = 16L << 20;

    // `historyFile` empty: no history is read or written.
    explicit EditLineReader(std::string historyFile);
    ~EditLineReader() override;
    EditLineReader(const EditLineReader&) = delete;
    EditLineReader& operator=(const EditLineReader&) = delete;

    std::optional<std::string> read(Prompt prompt) override;
    bool isInteractive() const override { return true; }
    // Ctrl-C while a line is typed drops that line and the statement it continues, and the
    // shell goes on; at any other time it ends the program as usual.
    bool wasInterrupted() const override { return interrupted; }

  private:
    static const char* promptOf(editline* editor);
    void remember(const std::string& line);

    editline* editor;
    history* entries;
    std::string historyFile;
    const char* prompt = kStatementPrompt;
    bool interrupted = false;
};

// Where the shell keeps its history: ~/.relam_history, or nothing when HOME is not set.
std::string defaultHistoryFile();

}  // namespace relam::cli
