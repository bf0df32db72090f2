#include "cli/statementreader.h"

#include <utility>

#include "errors.h"

namespace relam::cli {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

void trimEnd(std::string& text) {
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\n')) text.pop_back();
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
    if (dashHeld) releaseDash();
    if (started && !skipping) {
        if (mode == Mode::Quote) {
            fault(errors::unclosedQuote(quoteLine, quoteColumn));
        } else if (depth > 0) {
            fault(errors::unclosedOpener(outerOpener, outerLine, outerColumn));
        } else {
            complete();
        }
    }
    reset();
}

void StatementReader::discard() {
    dashHeld = false;
    lineStart = true;
    column = 1;
    reset();
}

std::optional<InputItem> StatementReader::next() {
    if (ready.empty()) return std::nullopt;
    InputItem item = std::move(ready.front());
    ready.pop_front();
    return item;
}

void StatementReader::take(char c) {
    if (c == '\n') {
        endLine();
        return;
    }
    switch (mode) {
        case Mode::Comment:
            break;
        case Mode::Command:
            append(c);
            break;
        case Mode::Quote:
            append(c);
            if (c == '\'') mode = Mode::Code;
            break;
        case Mode::Code:
            if (dashHeld) {
                dashHeld = false;
                if (c == '-') {
                    mode = Mode::Comment;
                    break;
                }
                releaseDash();
            }
            if (c == '-') {
                dashHeld = true;
                dashColumn = column;
                break;
            }
            takeCode(c);
            break;
    }
    ++column;
}

// Takes the held dash as code, at the column where it stood.
void StatementReader::releaseDash() {
    dashHeld = false;
    int here = column;
    column = dashColumn;
    takeCode('-');
    column = here;
}

void StatementReader::takeCode(char c) {
    if (isBlank(c)) {
        if (started) append(c);
        return;
    }
    if (lineStart) {
        lineStart = false;
        if (!started && c == '.') {
            begin(InputItem::Kind::Command);
            mode = Mode::Command;
            append(c);
            return;
        }
    }
    if (c == ';' && depth == 0) {
        if (started) {
            if (!skipping) complete();
            reset();
        }
        return;
    }
    if (!started) begin(InputItem::Kind::Statement);
    append(c);
    if (c == '\'') {
        mode = Mode::Quote;
        quoteLine = line;
        quoteColumn = column;
    } else if (c == '[' || c == '(') {
        if (depth++ == 0) {
            outerOpener = c;
            outerLine = line;
            outerColumn = column;
        }
    } else if ((c == ']' || c == ')') && depth > 0) {
        --depth;
    }
}

void StatementReader::endLine() {
    if (dashHeld) releaseDash();
    if (mode == Mode::Comment) mode = Mode::Code;
    if (mode == Mode::Command) {
        if (!skipping) complete();
        reset();
    } else if (started) {
        if (mode == Mode::Code && depth == 0) {
            if (!skipping) complete();
            reset();
        } else if (!skipping) {
            // Blanks before a line end (a CR among them) are not kept, except in a quoted
            // text, whose bytes all count.
            if (mode == Mode::Code) {
                while (!current.text.empty() && isBlank(current.text.back())) {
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
    ++line;
    column = 1;
    lineStart = true;
}

void StatementReader::begin(InputItem::Kind kind) {
    started = true;
    current.kind = kind;
    current.text.clear();
    current.line = line;
    current.column = column;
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
}

}  // namespace relam::cli
