#include "cli/terminal/editlinereader.h"

#include <fcntl.h>
#include <histedit.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace relam::cli {

namespace {

volatile std::sig_atomic_t interruptSeen = 0;

extern "C" void noteInterrupt(int) {
    interruptSeen = 1;
}

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A history file worth reading: a regular file (never a device or a pipe, which could block
// the start) of a bounded size.
bool isReadableHistory(const std::string& file) {
    struct stat status;
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size <= EditLineReader::kHistoryFileBytes;
}

// libedit decodes what is typed by the character type of the C locale, which starts as "C"
// (bytes, so that a letter of several UTF-8 bytes cannot be typed). The user's is taken before
// the editor is made; nothing else in relam depends on the C locale.
EditLine* makeEditor() {
    std::setlocale(LC_CTYPE, "");
    return el_init("relam", stdin, stdout, stderr);
}

}  // namespace

std::string defaultHistoryFile() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return "";
    return std::string(home) + "/.relam_history";
}

EditLineReader::EditLineReader(std::string historyFile)
    : editor(makeEditor()), entries(history_init()), historyFile(std::move(historyFile)) {
    HistEvent event;
    if (entries != nullptr) {
        ::history(entries, &event, H_SETSIZE, kHistoryEntries);
        ::history(entries, &event, H_SETUNIQUE, 1);
        if (!this->historyFile.empty() && isReadableHistory(this->historyFile)) {
            ::history(entries, &event, H_LOAD, this->historyFile.c_str());
        }
    }
    if (editor != nullptr) {
        el_set(editor, EL_CLIENTDATA, this);
        el_set(editor, EL_PROMPT, &EditLineReader::promptOf);
        el_set(editor, EL_EDITOR, "emacs");
        // Gives the terminal back in its own mode when a signal ends the shell.
        el_set(editor, EL_SIGNAL, 1);
        if (entries != nullptr) el_set(editor, EL_HIST, ::history, entries);
        el_source(editor, nullptr);
    }
}

EditLineReader::~EditLineReader() {
    if (editor != nullptr) el_end(editor);
    if (entries != nullptr) history_end(entries);
}

const char* EditLineReader::promptOf(editline* editor) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<EditLineReader*>(data)->prompt;
}

std::optional<std::string> EditLineReader::read(Prompt kind) {
    interrupted = false;
    if (editor == nullptr) return std::nullopt;
    prompt = kind == Prompt::Statement ? kStatementPrompt : kContinuationPrompt;
    int count = 0;
    // No SA_RESTART: the interrupt must end the wait for a key. libedit, which handles the
    // signal first to give the terminal back its own mode, hands it on to this handler.
    struct sigaction noting {};
    struct sigaction previous {};
    noting.sa_handler = noteInterrupt;
    sigemptyset(&noting.sa_mask);
    interruptSeen = 0;
    const bool handling = sigaction(SIGINT, &noting, &previous) == 0;
    const char* line = el_gets(editor, &count);
    if (handling) sigaction(SIGINT, &previous, nullptr);
    if (interruptSeen != 0) {
        interrupted = true;
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return std::string();
    }
    if (line == nullptr || count <= 0) return std::nullopt;
    std::string text(line, static_cast<std::size_t>(count));
    remember(text);
    return text;
}

void EditLineReader::remember(const std::string& line) {
    if (entries == nullptr || isBlankLine(line)) return;
    std::string entry = line;
    if (entry.back() == '\n') entry.pop_back();
    HistEvent event;
    ::history(entries, &event, H_ENTER, entry.c_str());
    if (historyFile.empty()) return;
    // Not O_NOFOLLOW: a history file linked from elsewhere is the user's choice. O_NONBLOCK
    // keeps a pipe put in its place from blocking the shell; anything but a regular file is
    // left alone.
    const int fd = open(historyFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return;
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return;
    }
    ::history(entries, &event, H_SAVE_FP, file);
    std::fclose(file);
}

}  // namespace relam::cli
