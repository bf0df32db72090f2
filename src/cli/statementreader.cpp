#include "cli/statementreader.h"

#include <algorithm>
#include <utility>

#include "errors.h"
#include "relam/expression/textbookparser.h"

namespace relam::cli {

namespace {

void trimEnd(std::string& text) {
    while (!text.empty() && isSpace(text.back())) text.pop_back();
}

}  // namespace

Exception faultReport(const InputItem& fault) {
    return errors::statementFault(fault.text);
}

StatementReader::StatementReader(std::size_t maxBytes, int maxLines)
    : maxBytes(maxBytes), maxLines(maxLines) {}

void StatementReader::feed(std::string_view text) {
    for (char c : text) take(c);
}

void StatementReader::finish() {
    scanner.finish([this](char c, ByteRole role, Position at) { takeByte(c, role, at); });
    if (started && !skipping) {
        const bool open = scanner.inText() || scanner.inBlockComment() || depth > 0;
        if (mode == Mode::Code && open) settle();
        if (mode == Mode::Command) {
            complete();
        } else if (scanner.inText()) {
            fault(errors::unclosedQuote(quoteLine, quoteColumn));
        } else if (scanner.inBlockComment()) {
            fault(errors::unclosedComment(commentLine, commentColumn));
        } else if (depth > 0) {
            fault(errors::unclosedOpener(outerOpener, outerLine, outerColumn));
        } else {
            complete();
        }
    }
    scanner.reset();
    reset();
}

void StatementReader::discard() {
    scanner.reset();
    // The next byte starts a line of its own.
    scanner = ProgramScanner(BlockComments::On, Position{scanner.position().line, 1});
    lineStart = true;
    reset();
}

std::optional<InputItem> StatementReader::next() {
    if (ready.empty()) return std::nullopt;
    InputItem item = std::move(ready.front());
    ready.pop_front();
    return item;
}

void StatementReader::take(char c) {
    scanner.take(c, [this](char b, ByteRole role, Position at) { takeByte(b, role, at); });
}

void StatementReader::takeByte(char c, ByteRole role, Position at) {
    if (c == '\n') {
        endLine();
        return;
    }
    if (mode == Mode::Command) {
        append(c);
        return;
    }
    if (role == ByteRole::Comment) {
        // A block comment within a statement is kept, for the parser reads it again: its line
        // ends do not end the statement. A "--" comment ends with its line, so it is dropped.
        if (scanner.inBlockComment()) {
            if (!commentOpen) {
                commentOpen = true;
                commentLine = at.line;
                commentColumn = at.column;
            }
            if (started) append(c);
        }
        return;
    }
    commentOpen = false;
    if (role == ByteRole::Text) {
        if (!started) begin(InputItem::Kind::Statement, at);
        append(c);
        if (c == kTextQuote) {
            if (!quoteOpen) {
                quoteLine = at.line;
                quoteColumn = at.column;
            }
            quoteOpen = !quoteOpen;
        }
        lineStart = false;
        return;
    }
    takeCode(c, at);
}

void StatementReader::takeCode(char c, Position at) {
    if (isLineBlank(c)) {
        if (started) append(c);
        return;
    }
    if (lineStart) {
        lineStart = false;
        if (!started && c == '.') {
            begin(InputItem::Kind::Command, at);
            mode = Mode::Command;
            append(c);
            return;
        }
    }
    if (c == kStatementEnd && depth == 0) {
        // Whether it ends the statement is known once the statement has ended (complete()): a
        // grouping's ";" stands within one.
        if (!started) return;
        if (skipping) {
            // What is dropped is not read: its `;` ends it as it stands.
            reset();
            return;
        }
        append(c);
        if (!skipping) semicolons.push_back(current.text.size() - 1);
        return;
    }
    if (!started) begin(InputItem::Kind::Statement, at);
    append(c);
    if (opensPart(c)) {
        if (depth++ == 0) {
            outerOpener = c;
            outerLine = at.line;
            outerColumn = at.column;
        }
    } else if (closesPart(c) && depth > 0) {
        --depth;
    }
}

void StatementReader::endLine() {
    if (mode == Mode::Command) {
        if (!skipping) complete();
        // A dot-command's bytes are taken as they are: nothing of it stays open.
        scanner.reset();
        reset();
    } else if (started) {
        if (!scanner.inText() && !scanner.inBlockComment() && depth == 0) {
            if (!skipping) complete();
            reset();
        } else if (!skipping) {
            // Blanks before a line end (a CR among them) are not kept, except in a quoted
            // text, whose bytes all count.
            if (!scanner.inText()) {
                while (!current.text.empty() && isLineBlank(current.text.back())) {
                    current.text.pop_back();
                }
            }
            // Lines of statements that end at a `;` on them do not count.
            if (++linesSpanned >= maxLines && settle()) ++linesSpanned;
            if (linesSpanned >= maxLines) {
                fault(errors::statementTooManyLines(current.line, current.column, maxLines));
            } else {
                append('\n');
            }
        }
    }
    lineStart = true;
}

void StatementReader::begin(InputItem::Kind kind, Position at) {
    started = true;
    current.kind = kind;
    current.text.clear();
    current.line = at.line;
    current.column = at.column;
    linesSpanned = 0;
    semicolons.clear();
}

void StatementReader::append(char c) {
    if (skipping) return;
    if (current.text.size() >= maxBytes) settle();
    if (current.text.size() >= maxBytes) {
        fault(errors::inputItemTooLong(current.kind == InputItem::Kind::Command, current.line,
                                       current.column, maxBytes));
        return;
    }
    current.text.push_back(c);
}

void StatementReader::complete() {
    if (semicolons.empty()) {
        trimEnd(current.text);
        if (!current.text.empty()) ready.push_back(current);
        return;
    }
    completeParts(current.text.size());
}

// Queues the statements that the first `end` bytes of the text being read hold. The `;` outside
// parts are cut where a program given whole ends its statements; from the first statement that
// does not read on, at each, as the statement is likely mistyped there.
void StatementReader::completeParts(std::size_t end) {
    const StatementEnds read = findStatementEnds(std::string_view(current.text).substr(0, end));
    Place place{0, current.line, current.column};
    std::size_t from = 0;
    for (const std::size_t semicolon : semicolons) {
        if (semicolon >= end) break;
        if (semicolon < read.unread &&
            !std::binary_search(read.ends.begin(), read.ends.end(), semicolon))
            continue;
        completePart(from, semicolon, place);
        from = semicolon + 1;
    }
    completePart(from, end, place);
}

// Before a fault or a bound: the statements before the last `;` outside parts are complete,
// and the text after it is the statement being read, the one the fault concerns. False when
// no `;` is pending.
bool StatementReader::settle() {
    if (semicolons.empty() || skipping) return false;
    const std::size_t last = semicolons.back();
    completeParts(last);
    std::size_t from = last + 1;
    while (from < current.text.size() && isSpace(current.text[from])) ++from;
    Place place{0, current.line, current.column};
    moveTo(place, from);
    current.line = place.line;
    current.column = place.column;
    current.text.erase(0, from);
    linesSpanned = static_cast<int>(std::count(current.text.begin(), current.text.end(), '\n'));
    semicolons.clear();
    return true;
}

// Queues the statement that bytes [from, to) of the text being read hold, without the blanks
// around it, placed where its first byte stands; `place` stands at or before `from`, and is
// moved there, so that placing the parts of a text walks it once.
void StatementReader::completePart(std::size_t from, std::size_t to, Place& place) {
    const std::string& text = current.text;
    while (from < to && isSpace(text[from])) ++from;
    while (to > from && isSpace(text[to - 1])) --to;
    if (from == to) return;
    moveTo(place, from);
    ready.push_back(
        InputItem{current.kind, text.substr(from, to - from), place.line, place.column});
}

// Moves `place` forward to the byte `to` of the text being read, counting lines and characters.
void StatementReader::moveTo(Place& place, std::size_t to) const {
    for (; place.offset < to; ++place.offset) {
        const char c = current.text[place.offset];
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if (!continuesCharacter(c)) {
            ++place.column;
        }
    }
}

// Reports the item being read and drops the rest of it.
void StatementReader::fault(const Exception& report) {
    ready.push_back(
        InputItem{InputItem::Kind::Fault, report.getMessage(), current.line, current.column});
    skipping = true;
    std::string().swap(current.text);
}

void StatementReader::reset() {
    mode = Mode::Code;
    started = false;
    skipping = false;
    current.text.clear();
    depth = 0;
    quoteOpen = false;
    semicolons.clear();
}

}  // namespace relam::cli
