#include "relam/scribe.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "exception.h"
#include "relam/files/resultfile.h"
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

void Scribe::endCopy(std::size_t /*copied*/) {
    started->out.stream().put('\n');
    started.reset();
    copyInResult = true;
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
        Table t(std::string(name), Attributes(readAtributes(line)));
        if (!in.exhausted()) {
            t.reserveRows(
                static_cast<int>(std::min<std::size_t>(in.linesBeforeEmptyLine(), INT_MAX)), false);
        }
        std::size_t width = static_cast<std::size_t>(t.getColumnNumber());
        while (!in.exhausted()) {
            in.readLine(line);
            if (line.empty()) break;
            readLine(line, row);
            if (row.size() != width) t.setRow(Row(row));  // raises the table's width error
            t.appendRowMoving(row.data());
        }
        // Repeated rows are dropped once the block is read, with one index of the right size.
        // Most operators never search their operands and those that do rebuild it, so its
        // memory goes to what they build instead.
        t.removeRepeatedRows();
        t.dropIndex();
        db.addTable(t);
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
        if (copyInResult) throw writeError(filename);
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
