#include "relam/scribe.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "exception.h"
#include "relam/row.h"
#include "relam/table.h"
#include "relam/textarena.h"
#include "relam/textcursor.h"

namespace relam {

namespace {

namespace fs = std::filesystem;

// Appends the rest of `input` to `text`, reading straight into the string: first into the room
// already reserved (so that a text sized beforehand is never reallocated), then in growing
// chunks.
void appendAll(std::istream& input, std::string& text) {
    std::size_t chunk = 1 << 16;
    while (input) {
        std::size_t used = text.size();
        std::size_t room = text.capacity() - used;
        std::size_t want = room > 0 ? room : chunk;
        text.resize(used + want);
        input.read(&text[used], static_cast<std::streamsize>(want));
        text.resize(used + static_cast<std::size_t>(input.gcount()));
        if (room == 0 && chunk < (std::size_t{1} << 24)) chunk *= 2;
    }
}

Exception openError(const std::string& function, const std::string& filename) {
    return Exception("Scribe", function, "Can't open file: '" + filename + "'!");
}

Exception writeError(const std::string& filename) {
    return Exception("Scribe", "void save(std::string)", "Can't write file: '" + filename + "'!");
}

// A file stream that writes through a large buffer of its own: result files are written line by
// line, and the default buffer would make a system call every few lines.
class BufferedOutput {
  public:
    BufferedOutput() : buffer(new char[kSize]) {
        // Must precede open() to take effect.
        file.rdbuf()->pubsetbuf(buffer.get(), kSize);
    }

    bool open(const fs::path& path) {
        file.open(path, std::ios::out | std::ios::trunc);
        return file.is_open();
    }

    std::ostream& stream() { return file; }

    // Flushes and closes; returns whether every write reached the file.
    bool finish() {
        file.flush();
        bool written = file.good();
        file.close();
        return written && !file.fail();
    }

  private:
    static constexpr std::size_t kSize = 1 << 20;
    std::unique_ptr<char[]> buffer;  // declared before the stream, so it outlives it
    std::ofstream file;
};

// A temporary file that is removed when it goes out of scope, unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(fs::path p) : path(std::move(p)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

    const fs::path& get() const { return path; }

    // Renames the file over `target`; returns whether it worked.
    bool renameTo(const fs::path& target) {
        std::error_code error;
        fs::rename(path, target, error);
        if (error) return false;
        path.clear();
        return true;
    }

  private:
    fs::path path;
};

// Creates a new, empty file with a name of its own in the folder of `target`; returns an empty
// path when the folder does not let us create one. The name starts with a dot so that a listing
// of the folder does not show it while it is written.
fs::path createTemporaryBeside(const fs::path& target) {
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".relam-%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        fs::path candidate =
            target.parent_path() / ("." + target.filename().string() + std::string(suffix));
        // "x" creates the file only when no file has that name, so a file of someone else's is
        // never taken over.
        if (std::FILE* created = std::fopen(candidate.string().c_str(), "wx")) {
            std::fclose(created);
            return candidate;
        }
        std::error_code error;
        if (!fs::exists(candidate, error)) return fs::path();
    }
    return fs::path();
}

// How save() writes a named file.
struct SavePlan {
    enum class Way {
        Replace,  // an existing regular file, through a temporary file renamed over it
        Create,   // a new file, the same way
        InPlace,  // anything else: opened and written as it is
    };
    Way way;
    std::string target;  // the file replaced or created: for a symbolic link, the file it names
};

SavePlan planSave(const std::string& filename) {
    std::error_code error;
    fs::file_status status = fs::status(filename, error);
    if (fs::is_regular_file(status)) {
        fs::path real = fs::canonical(filename, error);
        return {SavePlan::Way::Replace, error ? filename : real.string()};
    }
    if (status.type() == fs::file_type::not_found &&
        !fs::is_symlink(fs::symlink_status(filename, error))) {
        return {SavePlan::Way::Create, filename};
    }
    // A device, a pipe, a link to a missing file: written in place, as an ordinary open would.
    // A folder fails to open and is reported as such.
    return {SavePlan::Way::InPlace, filename};
}

}  // namespace

// A result file being written: a temporary file beside the file it will replace, open for
// writing.
struct Scribe::StartedFile {
    StartedFile(fs::path created, std::string target, bool existed)
        : file(std::move(created)), target(std::move(target)), existed(existed) {}

    // Null when the folder does not let us create and open a file.
    static std::unique_ptr<StartedFile> create(const std::string& target, bool existed) {
        fs::path created = createTemporaryBeside(target);
        if (created.empty()) return nullptr;
        auto started = std::make_unique<StartedFile>(created, target, existed);
        if (!started->out.open(started->file.get())) return nullptr;
        return started;
    }

    // Closes the file and renames it over the target. Raises "Can't write file" when a write
    // failed; returns false when the folder does not let us rename.
    bool finish(const std::string& filename) {
        if (!out.finish()) throw writeError(filename);
        if (existed) {
            // The new file was made with the permissions of a new file; give it the old one's.
            // Where the file system refuses, the result is still worth keeping.
            std::error_code error;
            fs::perms old = fs::status(target, error).permissions();
            if (!error) fs::permissions(file.get(), old, fs::perm_options::replace, error);
        }
        return file.renameTo(target);
    }

    TemporaryFile file;
    BufferedOutput out;  // declared after the file, so that it is closed before the file goes
    std::string target;
    bool existed;
    std::size_t copySize = 0;  // the copy of the input at its start, without its line end
};

Scribe::Scribe(SafePointer<Database>* d) : database(d) {
    database->usePointer();
}

Scribe::~Scribe() {
    database->freePointer();
}

void Scribe::load(std::string filename) {
    inputfile = filename;
    if (filename.empty()) {
        read(std::cin);
        // Standard input is not copied into the result; the values keep what they need of it.
        inputtext.reset();
        return;
    }
    std::error_code error;
    if (fs::is_directory(filename, error)) throw openError("void load(std::string)", filename);
    std::ifstream file(filename);
    if (!file.is_open()) throw openError("void load(std::string)", filename);
    if (started) {
        // The copy goes into the started file as the input is read, so the whole text is
        // never held.
        std::size_t copied = 0;
        try {
            readCopying(file, started->out.stream(), TextCursor::kBlockBytes, copied);
        } catch (...) {
            endCopy(copied);
            throw;
        }
        endCopy(copied);
        return;
    }
    std::uintmax_t size = fs::file_size(filename, error);
    // One byte more than the file, so that the read that finds the end needs no more room.
    read(file, error ? 0 : static_cast<std::size_t>(size) + 1);
}

void Scribe::read(std::istream& input, std::size_t expectedSize) {
    auto text = std::make_shared<std::string>();
    text->reserve(expectedSize);
    appendAll(input, *text);
    inputtext = text;
    // The values are cut from the text and stay where they are in it.
    TextArena::adopt(inputtext);
    TextCursor in(*inputtext);
    parse(in);
}

void Scribe::readCopying(std::istream& input, std::ostream& copy, std::size_t blockBytes,
                         std::size_t& copied) {
    TextCursor in(input, copy, blockBytes);
    try {
        parse(in);
    } catch (...) {
        copied = in.drain();
        throw;
    }
    copied = in.drain();
}

void Scribe::endCopy(std::size_t copied) {
    std::ostream& out = started->out.stream();
    started->copySize = copied;
    out.put('\n');
    if (!out.flush()) {
        started.reset();
        copyLost = true;
    }
}

void Scribe::parse(TextCursor& in) {
    // `line` keeps its text across reads: a read of an exhausted input leaves it unchanged.
    std::string_view line;
    in.readLine(line);
    expression = std::string(line);
    in.readLine(line);  // line 2 is not used

    Database& db = database->getData();
    std::string_view name;
    std::vector<Data> row;
    // A header read that exhausts the input leaves `line` as the line read before it (line 2,
    // or the empty line that ended a block), whose text a block-at-a-time read may have let go
    // of by then: `line` is held here across the header.
    std::string heldLine;
    while (!in.exhausted()) {
        std::string(line).swap(heldLine);
        line = heldLine;
        if (!in.skipLineEnds()) break;
        in.readUpTo('(', name);
        in.readLine(line);
        Table::Loader t(std::string(name), Attributes(readAtributes(line)));
        if (!in.exhausted()) {
            t.reserve(static_cast<int>(std::min<std::size_t>(in.linesBeforeEmptyLine(), INT_MAX)));
        }
        while (!in.exhausted()) {
            in.readLine(line);
            if (line.empty()) break;
            readLine(line, row);
            t.append(row);
        }
        // Repeated rows are dropped once the block is read, with one index of the right size.
        // Most operators never search their operands and those that do rebuild it, so its
        // memory goes to what they build instead.
        db.addTable(t.finish());
    }
}

std::list<Pair<std::string, std::string>> Scribe::readAtributes(std::string_view line) const {
    std::list<Pair<std::string, std::string>> entries;
    TextCursor in(line);
    // Both keep their text from one pair to the next, as every delimited read does.
    std::string_view aname;
    std::string_view atype;
    while (!in.exhausted()) {
        in.readUpTo(' ', aname);
        in.readUpTo(' ', atype);
        // The character after every type: "," between entries, ")" after the last.
        if (!atype.empty()) atype.remove_suffix(1);
        entries.emplace_back(std::string(atype), std::string(aname));
    }
    return entries;
}

void Scribe::readLine(std::string_view line, std::vector<Data>& row) const {
    row.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            row.push_back(Data::fromText(line.substr(start)));
            return;
        }
        row.push_back(Data::fromText(line.substr(start, comma - start)));
        start = comma + 1;
    }
}

void Scribe::beginSave(std::string filename) {
    // After load(), the copy comes from the text, which standard input does not keep.
    bool loaded = !inputfile.empty();
    if (filename.empty() || started || (loaded && !inputtext)) return;
    SavePlan plan = planSave(filename);
    if (plan.way == SavePlan::Way::InPlace) return;
    // A file that save() will refuse is left to it.
    if (plan.way == SavePlan::Way::Replace && !std::ofstream(filename, std::ios::app).is_open())
        return;
    std::unique_ptr<StartedFile> file =
        StartedFile::create(plan.target, plan.way == SavePlan::Way::Replace);
    if (!file) return;
    if (loaded) {
        std::ostream& out = file->out.stream();
        out.write(inputtext->data(), static_cast<std::streamsize>(inputtext->size()));
        out.put('\n');
        if (!out.flush()) return;
        file->copySize = inputtext->size();
        inputtext.reset();
        TextArena::forgetUnused();
    }
    started = std::move(file);
}

void Scribe::save(std::string filename) {
    if (filename.empty()) {
        takeBackCopy(filename);
        write(std::cout);
        if (!std::cout.flush()) throw writeError(filename);
        return;
    }
    SavePlan plan = planSave(filename);
    switch (plan.way) {
        case SavePlan::Way::Replace:
            // A file that cannot be opened for writing is refused, as an ordinary open would
            // refuse it, even though the folder may let us replace it.
            if (!std::ofstream(filename, std::ios::app).is_open())
                throw openError("void save(std::string)", filename);
            // A folder that lets us write the file but not create or rename files beside it
            // gets the file written in place.
            if (!replaceFile(plan.target, true, filename)) writeDirectly(filename);
            break;
        case SavePlan::Way::Create:
            if (!replaceFile(plan.target, false, filename))
                throw openError("void save(std::string)", filename);
            break;
        case SavePlan::Way::InPlace:
            writeDirectly(filename);
            break;
    }
}

void Scribe::writeDirectly(const std::string& filename) {
    takeBackCopy(filename);
    BufferedOutput out;
    if (!out.open(filename)) throw openError("void save(std::string)", filename);
    write(out.stream());
    if (!out.finish()) throw writeError(filename);
}

bool Scribe::replaceFile(const std::string& target, bool existed, const std::string& filename) {
    if (started && started->target == target && started->existed == existed) {
        // The copy of the input is in the file already; the result table follows it.
        try {
            started->out.stream() << database->getData().getTableNamed("result");
            if (started->finish(filename)) {
                started.reset();
                return true;
            }
        } catch (...) {
            restoreCopy();
            throw;
        }
        restoreCopy();
        return false;
    }
    takeBackCopy(filename);
    std::unique_ptr<StartedFile> file = StartedFile::create(target, existed);
    if (!file) return false;
    write(file->out.stream());
    return file->finish(filename);
}

void Scribe::restoreCopy() {
    if (!started) return;
    auto text = std::make_shared<std::string>(started->copySize, '\0');
    std::ifstream in(started->file.get(), std::ios::binary);
    in.read(&(*text)[0], static_cast<std::streamsize>(text->size()));
    if (in && static_cast<std::size_t>(in.gcount()) == text->size()) {
        inputtext = text;
    } else {
        copyLost = true;
    }
    started.reset();
}

void Scribe::takeBackCopy(const std::string& filename) {
    restoreCopy();
    if (copyLost) throw writeError(filename);
}

void Scribe::write(std::ostream& output) {
    restoreCopy();
    if (!inputfile.empty() && inputtext) {
        // The text read at load time, not the file again: the result file may be the input.
        output.write(inputtext->data(), static_cast<std::streamsize>(inputtext->size()));
        output.put('\n');
    }
    output << database->getData().getTableNamed("result");
}

}  // namespace relam
