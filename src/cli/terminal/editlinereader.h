#pragma once

#include <sys/types.h>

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
// The history file keeps the last kHistoryEntries lines that were not blank, and never more
// than kHistoryFileBytes bytes: the oldest lines go first, and a line that could take more than
// a sixteenth of that (from 256 KiB on) is not kept. It is read when the reader is made, when it is
// a regular file of at most kHistoryFileBytes bytes, and written after each line, so that it
// survives an interrupted shell: whole into a new file beside it that then replaces it, so that a
// full disk or a crash never leaves it cut short. A new one is made readable by its owner only; an
// existing one keeps its permissions, and the file a link points to is the one replaced. A history
// file that exists but could not be read (too large, not a regular file, not libedit's format) is
// never written, so that nothing of it is lost; it and one that cannot be written are left alone
// without a word: the shell works the same without it.
class EditLineReader : public LineReader {
  public:
    static constexpr int kHistoryEntries = 1000;
    static constexpr long kHistoryFileBytes = 16L << 20;

    // Whether libedit could be loaded: without it the shell reads plain lines.
    static bool available();

    // `historyFile` empty: no history is read or written. Only when available().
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
    // Tab: completes the word before the cursor from completions(), or lists the choices.
    static unsigned char complete(editline* editor, int key);
    unsigned char completeWord();
    void remember(const std::string& line);
    // Reads historyFile when it is a history worth reading; clears historyFile when it exists
    // and was not read, so that it is never written.
    void loadHistory();
    // Drops the oldest entries, at least `bytes` of them in length and line feeds.
    void dropOldest(long bytes);
    // Writes the entries over historyFile, through a new file renamed over it.
    void save();

    editline* editor;
    history* entries;
    std::string historyFile;  // empty when the history is not to be written
    mode_t historyMode = 0600;
    std::string prompt = kStatementPrompt;
    bool interrupted = false;
};

// Where the shell keeps its history: ~/.relam_history, or nothing when HOME is not set.
std::string defaultHistoryFile();

}  // namespace relam::cli
