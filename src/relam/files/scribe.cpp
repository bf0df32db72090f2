#include "relam/files/scribe.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <streambuf>
#include <system_error>
#include <utility>

#include "errors.h"
#include "exception.h"
#include "relam/files/resultfile.h"
#include "relam/files/textcursor.h"
#include "relam/files/textformat.h"
#include "relam/model/row.h"
#include "relam/model/table.h"
#include "relam/model/textarena.h"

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

// A stream buffer that appends what is written to a string, for a copy held in memory.
class AppendingBuffer : public std::streambuf {
  public:
    explicit AppendingBuffer(std::string& text) : text(text) {}

  protected:
    std::streamsize xsputn(const char* s, std::streamsize count) override {
        text.append(s, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

  private:
    std::string& text;
};

}  // namespace

// The result file while load() is to copy the input into it; `out` is the result file itself.
struct Scribe::StartedFile {
    explicit StartedFile(ResultFile& file) : out(file) {}
    ResultFile& out;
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
        // Standard input is not copied into the result; the values keep what they need of it.
        readInBlocks(std::cin, nullptr);
        return;
    }
    std::error_code error;
    const fs::file_status status = fs::status(filename, error);
    if (fs::is_directory(status)) throw errors::cantOpenInput(filename);
    std::ifstream file(filename);
    if (!file.is_open()) throw errors::cantOpenInput(filename);
    std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(filename, error) : 0;
    if (error) size = 0;
    if (started) {
        // The copy goes into the started file as the input is read, so the whole text is
        // never held.
        std::size_t copied = 0;
        try {
            readCopying(file, started->out.stream(), TextCursor::kBlockBytes,
                        static_cast<std::size_t>(size), copied);
        } catch (...) {
            endCopy(copied);
            throw;
        }
        endCopy(copied);
        return;
    }
    if (!fs::is_regular_file(status)) {
        // A pipe or a device may never end: it is read as it is parsed, so that an error stops
        // the read.
        auto text = std::make_shared<std::string>();
        readInBlocks(file, text.get());
        inputtext = text;
        return;
    }
    // One byte more than the file, so that the read that finds the end needs no more room.
    read(file, size == 0 ? 0 : static_cast<std::size_t>(size) + 1);
}

void Scribe::read(std::istream& input, std::size_t expectedSize) {
    auto text = std::make_shared<std::string>();
    text->reserve(expectedSize);
    appendAll(input, *text);
    inputtext = text;
    expression = readInput(inputtext, database->getData());
}

void Scribe::readInBlocks(std::istream& input, std::string* copy) {
    inputtext.reset();
    if (copy == nullptr) {
        TextCursor in(input);
        expression = readInput(in, database->getData());
        return;
    }
    AppendingBuffer appending(*copy);
    std::ostream copyStream(&appending);
    TextCursor in(input, copyStream);
    expression = readInput(in, database->getData());
    in.drain();
}

void Scribe::readCopying(std::istream& input, std::ostream& copy, std::size_t blockBytes,
                         std::size_t expectedSize, std::size_t& copied) {
    TextCursor in(input, copy, blockBytes);
    in.expectBytes(expectedSize);
    try {
        expression = readInput(in, database->getData());
    } catch (...) {
        // Nothing after the error is read: the input may never end.
        copied = in.bytesRead();
        throw;
    }
    copied = in.drain();
}

void Scribe::endCopy(std::size_t /*copied*/) {
    started->out.stream().put('\n');
    started.reset();
    copyInResult = true;
}

void Scribe::beginSave(std::string filename) {
    if (result) return;
    result = std::make_unique<ResultFile>(filename);
    resultname = filename;
    if (!result->holdsBack()) return;
    if (inputfile.empty()) {
        // Before load(), or after a load of standard input, which is not copied.
        started = std::make_unique<StartedFile>(*result);
        return;
    }
    if (!inputtext) return;
    std::ostream& out = result->stream();
    out.write(inputtext->data(), static_cast<std::streamsize>(inputtext->size()));
    out.put('\n');
    inputtext.reset();
    TextArena::forgetUnused();
    copyInResult = true;
}

void Scribe::save(std::string filename) {
    started.reset();
    if (result && filename != resultname) {
        if (copyInResult) throw errors::cantWriteFile(filename);
        result.reset();
    }
    if (!result) result = std::make_unique<ResultFile>(filename);
    resultname = filename;
    std::ostream& out = result->stream();
    if (copyInResult) {
        out << database->getData().getTableNamed("result");
    } else {
        write(out);
    }
    result->commit();
    result.reset();
}

void Scribe::write(std::ostream& output) {
    if (!inputfile.empty() && inputtext) {
        // The text read at load time, not the file again: the result file may be the input.
        output.write(inputtext->data(), static_cast<std::streamsize>(inputtext->size()));
        output.put('\n');
    }
    output << database->getData().getTableNamed("result");
}

}  // namespace relam
