#include "relam/files/textcursor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "errors.h"
#include "relam/model/largeblocks.h"
#include "relam/model/textarena.h"

namespace relam {

bool TextCursor::readUpToAcrossBlocks(char delimiter, std::string_view& target) {
    if (done) return false;
    std::shared_ptr<Block> atStart = current;
    std::size_t from = position;
    bool found = false;
    for (;;) {
        std::size_t end = text.find(delimiter, from);
        if (end != std::string_view::npos) {
            if (end - position > longestLine) throw errors::lineTooLong(lineNumber(), longestLine);
            target = text.substr(position, end - position);
            position = end + 1;
            found = true;
            break;
        }
        std::size_t searched = text.size() - position;
        if (!more()) {
            target = text.substr(position);
            position = text.size();
            done = true;
            break;
        }
        from = position + searched;
    }
    keepPrevious(std::move(atStart));
    return found;
}

std::size_t TextCursor::linesBeforeEmptyLine() const {
    std::size_t lines = 0;
    std::size_t at = position;
    while (at < text.size()) {
        if (text[at] == '\n' || text.compare(at, 2, "\r\n") == 0) break;
        ++lines;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return lines;
}

bool TextCursor::skipLineEnds() {
    std::shared_ptr<Block> atStart = current;
    for (;;) {
        ensureUnread(2);
        if (position < text.size() && text[position] == '\n') {
            position += 1;
        } else if (text.compare(position, 2, "\r\n") == 0) {
            position += 2;
        } else {
            break;
        }
        ++lineFeeds;
    }
    keepPrevious(std::move(atStart));
    return position < text.size();
}

bool TextCursor::skip(std::string_view prefix) {
    std::shared_ptr<Block> atStart = current;
    ensureUnread(prefix.size());
    bool found = text.compare(position, prefix.size(), prefix) == 0;
    if (found) position += prefix.size();
    keepPrevious(std::move(atStart));
    return found;
}

std::size_t TextCursor::drain() {
    // A stream read to its end (the usual case) needs no buffer at all.
    if (input == nullptr || !*input) return readSoFar;
    std::shared_ptr<Block> buffer = storageFor(blockBytes);
    while (*input) {
        input->read(buffer->bytes, static_cast<std::streamsize>(blockBytes));
        std::size_t got = static_cast<std::size_t>(input->gcount());
        if (copy != nullptr) copy->write(buffer->bytes, static_cast<std::streamsize>(got));
        readSoFar += got;
    }
    return readSoFar;
}

TextCursor::Block::Block(std::size_t capacity)
    : bytes(static_cast<char*>(allocateLargeBlock(capacity))), capacity(capacity) {}

TextCursor::Block::~Block() {
    freeLargeBlock(bytes, capacity);
}

std::shared_ptr<TextCursor::Block> TextCursor::storageFor(std::size_t bytes) {
    // Only the cursor holds the previous block once the arena has let go of it: no value and
    // no piece that may still be used points into it.
    if (previous && previous.use_count() == 1 && previous->capacity >= bytes) {
        std::shared_ptr<Block> reused = std::move(previous);
        reused->size = 0;
        return reused;
    }
    return std::make_shared<Block>(bytes);
}

bool TextCursor::more() {
    if (input == nullptr || !*input) return false;
    std::size_t kept = text.size() - position;
    if (kept > longestLine) throw errors::lineTooLong(lineNumber(), longestLine);
    // A rest of up to half a block is moved to the start of a block of the usual size, so that
    // the blocks can be read into again; a longer one (a long line) doubles the next read, so
    // that its bytes are moved a bounded number of times.
    std::size_t want = kept <= blockBytes / 2 ? blockBytes - kept : std::max(blockBytes, kept);
    // A small file is read whole into a block of its size, one byte more so that the read
    // finds its end.
    if (readSoFar == 0 && expected > 0 && expected < want) want = expected + 1;
    // The arena lets go of the blocks that no value took a piece of, which may then be reused.
    TextArena::forgetUnused();
    std::shared_ptr<Block> block = storageFor(kept + want);
    if (kept > 0) std::memmove(block->bytes, text.data() + position, kept);
    input->read(block->bytes + kept, static_cast<std::streamsize>(want));
    std::size_t got = static_cast<std::size_t>(input->gcount());
    if (got == 0) return false;
    block->size = kept + got;
    if (copy != nullptr) copy->write(block->bytes + kept, static_cast<std::streamsize>(got));
    readSoFar += got;

    // The block at hand stays alive until the read that needs more is over (see keepPrevious).
    current = std::move(block);
    text = current->text();
    position = 0;
    TextArena::adopt(current, text);
    return true;
}

}  // namespace relam
