#include "cli/terminal/editlinereader.h"

#include <fcntl.h>
#include <histedit.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "relam/files/sharedlibrary.h"
#include "relam/files/signalblock.h"

namespace relam::cli {

namespace {

// The functions of libedit that the reader calls, from the library opened on first use (see
// sharedlibrary.h).
struct Libedit {
    SharedLibrary library{"libedit.so.2", "libedit.so.0"};
    decltype(&::el_end) el_end = nullptr;
    decltype(&::el_get) el_get = nullptr;
    decltype(&::el_gets) el_gets = nullptr;
    decltype(&::el_init) el_init = nullptr;
    decltype(&::el_insertstr) el_insertstr = nullptr;
    decltype(&::el_line) el_line = nullptr;
    decltype(&::el_set) el_set = nullptr;
    decltype(&::el_source) el_source = nullptr;
    decltype(&::history_end) history_end = nullptr;
    decltype(&::history_init) history_init = nullptr;
    decltype(&::history) history = nullptr;

    Libedit() {
        library.bind(el_end, "el_end");
        library.bind(el_get, "el_get");
        library.bind(el_gets, "el_gets");
        library.bind(el_init, "el_init");
        library.bind(el_insertstr, "el_insertstr");
        library.bind(el_line, "el_line");
        library.bind(el_set, "el_set");
        library.bind(el_source, "el_source");
        library.bind(history_end, "history_end");
        library.bind(history_init, "history_init");
        library.bind(history, "history");
    }
};

const Libedit& libedit() {
    static const Libedit opened;
    return opened;
}

volatile std::sig_atomic_t interruptSeen = 0;

extern "C" void noteInterrupt(int) {
    interruptSeen = 1;
}

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// libedit writes an entry of n bytes in n + 1 to 4n + 1 (each byte as itself or escaped, a
// blank as "\040", then a line feed). An entry that could take more than this is used but not
// kept, so that one pasted line cannot push out the whole history.
constexpr long kLongestEntryBytes = EditLineReader::kHistoryFileBytes / 16;

// libedit decodes what is typed by the character type of the C locale, which starts as "C"
// (bytes, so that a letter of several UTF-8 bytes cannot be typed). The user's is taken before
// the editor is made; nothing else in relam depends on the C locale.
EditLine* makeEditor() {
    std::setlocale(LC_CTYPE, "");
    return libedit().el_init("relam", stdin, stdout, stderr);
}

}  // namespace

bool EditLineReader::available() {
    return libedit().library.loaded();
}

std::string defaultHistoryFile() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return "";
    return std::string(home) + "/.relam_history";
}

EditLineReader::EditLineReader(std::string historyFile)
    : editor(makeEditor()), entries(libedit().history_init()), historyFile(std::move(historyFile)) {
    HistEvent event;
    if (entries != nullptr) {
        libedit().history(entries, &event, H_SETSIZE, kHistoryEntries);
        libedit().history(entries, &event, H_SETUNIQUE, 1);
        loadHistory();
    } else {
        this->historyFile.clear();
    }
    if (editor != nullptr) {
        libedit().el_set(editor, EL_CLIENTDATA, this);
        libedit().el_set(editor, EL_PROMPT, &EditLineReader::promptOf);
        libedit().el_set(editor, EL_EDITOR, "emacs");
        libedit().el_set(editor, EL_ADDFN, "relam-complete", "complete a keyword or name",
                         &EditLineReader::complete);
        libedit().el_set(editor, EL_BIND, "^I", "relam-complete", nullptr);
        // Gives the terminal back in its own mode when a signal ends the shell.
        libedit().el_set(editor, EL_SIGNAL, 1);
        if (entries != nullptr) libedit().el_set(editor, EL_HIST, libedit().history, entries);
        libedit().el_source(editor, nullptr);
    }
}

void EditLineReader::loadHistory() {
    if (historyFile.empty()) return;
    struct stat status;
    if (lstat(historyFile.c_str(), &status) != 0) {
        // None yet: the first line makes it. Any other failure leaves the path alone.
        if (errno != ENOENT) historyFile.clear();
        return;
    }
    if (S_ISLNK(status.st_mode)) {
        // A link is the user's choice: the file it points to is read and replaced.
        char* target = realpath(historyFile.c_str(), nullptr);
        if (target == nullptr) {
            historyFile.clear();
            return;
        }
        historyFile = target;
        std::free(target);
        if (stat(historyFile.c_str(), &status) != 0) {
            historyFile.clear();
            return;
        }
    }
    // Never a device or a pipe, which could block the start, nor a file too large to read.
    if (!S_ISREG(status.st_mode) || status.st_size > kHistoryFileBytes) {
        historyFile.clear();
        return;
    }
    historyMode = status.st_mode & 07777;
    HistEvent event;
    // An empty file holds no history to lose; libedit counts it as unreadable.
    if (status.st_size > 0 && libedit().history(entries, &event, H_LOAD, historyFile.c_str()) < 0)
        historyFile.clear();
}

EditLineReader::~EditLineReader() {
    if (editor != nullptr) libedit().el_end(editor);
    if (entries != nullptr) libedit().history_end(entries);
}

const char* EditLineReader::promptOf(editline* editor) {
    void* data = nullptr;
    libedit().el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<EditLineReader*>(data)->prompt.c_str();
}

unsigned char EditLineReader::complete(editline* editor, int) {
    void* data = nullptr;
    libedit().el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<EditLineReader*>(data)->completeWord();
}

unsigned char EditLineReader::completeWord() {
    const LineInfo* line = libedit().el_line(editor);
    // The word before the cursor: the bytes back to a blank or a character of the language's
    // punctuation. Letters of several bytes (π, ⋈) belong to words.
    const char* start = line->cursor;
    while (start > line->buffer && std::strchr(" \t\n([]),;=<>!.'", start[-1]) == nullptr) --start;
    const std::string typed(start, line->cursor);
    std::vector<std::string> matches;
    for (const std::string& word : completions()) {
        if (word.size() > typed.size() && word.compare(0, typed.size(), typed) == 0 &&
            std::find(matches.begin(), matches.end(), word) == matches.end())
            matches.push_back(word);
    }
    if (matches.empty()) return CC_ERROR;
    // The longest beginning the matches share is typed for the user.
    std::string common = matches[0];
    for (const std::string& word : matches) {
        std::size_t n = 0;
        while (n < common.size() && n < word.size() && common[n] == word[n]) ++n;
        common.resize(n);
    }
    if (matches.size() == 1) common += ' ';
    if (common.size() > typed.size()) {
        libedit().el_insertstr(editor, common.substr(typed.size()).c_str());
        return CC_REFRESH;
    }
    // Nothing more in common: the choices are listed under the line.
    std::sort(matches.begin(), matches.end());
    std::fputs("\n", stdout);
    for (const std::string& word : matches) {
        std::fputs(word.c_str(), stdout);
        std::fputs("  ", stdout);
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return CC_REDISPLAY;
}

std::optional<std::string> EditLineReader::read(Prompt kind) {
    interrupted = false;
    if (editor == nullptr) return std::nullopt;
    prompt = promptText(kind);
    int count = 0;
    // No SA_RESTART: the interrupt must end the wait for a key. libedit, which handles the
    // signal first to give the terminal back its own mode, hands it on to this handler.
    struct sigaction noting {};
    struct sigaction previous {};
    noting.sa_handler = noteInterrupt;
    sigemptyset(&noting.sa_mask);
    interruptSeen = 0;
    const bool handling = sigaction(SIGINT, &noting, &previous) == 0;
    const char* line = libedit().el_gets(editor, &count);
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
    if (4 * static_cast<long>(entry.size()) + 1 > kLongestEntryBytes) return;
    HistEvent event;
    libedit().history(entries, &event, H_ENTER, entry.c_str());
    save();
}

void EditLineReader::dropOldest(long bytes) {
    HistEvent event;
    // H_LAST is the oldest entry; each takes at least its length and a line feed in the file.
    for (long dropped = 0; dropped < bytes && libedit().history(entries, &event, H_LAST) >= 0;) {
        dropped += static_cast<long>(std::strlen(event.str)) + 1;
        if (libedit().history(entries, &event, H_DEL, event.num) < 0) return;
    }
}

void EditLineReader::save() {
    if (historyFile.empty()) return;
    // Ctrl-C or a signal that ends the shell while the new file is written would leave it
    // behind: they wait until it is renamed or removed.
    SignalBlock block;
    std::string temporary = historyFile + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return;
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        unlink(temporary.c_str());
        return;
    }
    HistEvent event;
    bool written =
        libedit().history(entries, &event, H_SAVE_FP, file) >= 0 && std::fflush(file) == 0;
    const long size = std::ftell(file);
    if (written && size > kHistoryFileBytes) {
        // Dropping entries of at least the excess in length brings the file under the limit.
        dropOldest(size - kHistoryFileBytes);
        written = std::fseek(file, 0, SEEK_SET) == 0 && ftruncate(fd, 0) == 0 &&
                  libedit().history(entries, &event, H_SAVE_FP, file) >= 0 &&
                  std::fflush(file) == 0;
    }
    // libedit makes the file its owner's only; one the user opened to others stays so.
    written = written && !std::ferror(file) && fchmod(fd, historyMode) == 0 && fsync(fd) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || rename(temporary.c_str(), historyFile.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace relam::cli
