#include "cli/statementreader.h"

#include <utility>

#include "errors.h"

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
        if (started) {
            if (!skipping) complete();
            reset();
        }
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
            if (++linesSpanned >= maxLines) {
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
}

void StatementReader::append(char c) {
    if (skipping) return;
    if (current.text.size() >= maxBytes) {
        fault(errors::inputItemTooLong(current.kind == InputItem::Kind::Command, current.line,
                                       current.column, maxBytes));
        return;
    }
    current.text.push_back(c);
}

void StatementReader::complete() {
    trimEnd(current.text);
    if (current.text.empty()) return;
    ready.push_back(current);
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
}

}  // namespace relam::cli
