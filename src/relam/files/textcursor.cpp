#include "relam/files/textcursor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "errors.h"
#include "relam/model/textarena.h"

namespace relam {

bool TextCursor::readUpTo(char delimiter, std::string_view& target) {
    if (done) return false;
    std::shared_ptr<const std::string> atStart = current;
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
    std::shared_ptr<const std::string> atStart = current;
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
    std::shared_ptr<const std::string> atStart = current;
    ensureUnread(prefix.size());
    bool found = text.compare(position, prefix.size(), prefix) == 0;
    if (found) position += prefix.size();
    keepPrevious(std::move(atStart));
    return found;
}

std::size_t TextCursor::drain() {
    if (input == nullptr) return 0;
    std::vector<char> buffer(blockBytes);
    while (*input) {
        input->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::size_t got = static_cast<std::size_t>(input->gcount());
        if (copy != nullptr) copy->write(buffer.data(), static_cast<std::streamsize>(got));
        readSoFar += got;
    }
    return readSoFar;
}

bool TextCursor::more() {
    if (input == nullptr || !*input) return false;
    std::size_t kept = text.size() - position;
    if (kept > longestLine) throw errors::lineTooLong(lineNumber(), longestLine);
    // A line longer than a block doubles the next read, so that its bytes are moved a bounded
    // number of times.
    std::size_t want = std::max(blockBytes, kept);
    auto block = std::make_shared<std::string>();
    block->reserve(kept + want);
    block->append(text.substr(position));
    block->resize(kept + want);
    input->read(&(*block)[kept], static_cast<std::streamsize>(want));
    std::size_t got = static_cast<std::size_t>(input->gcount());
    if (got == 0) return false;
    block->resize(kept + got);
    if (copy != nullptr) copy->write(block->data() + kept, static_cast<std::streamsize>(got));
    readSoFar += got;

    // The block at hand stays alive until the read that needs more is over (see keepPrevious).
    current = std::move(block);
    text = *current;
    position = 0;
    // The arena lets go of the blocks before that no value took a piece of.
    TextArena::forgetUnused();
    TextArena::adopt(current);
    return true;
}

}  // namespace relam
