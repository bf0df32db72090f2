/*
 * Builds the system's one error value and richer copies of it. Each with- or placed- method copies
 * the failure, sets one more part on the copy and leaves the original unchanged, so a report is
 * enriched by chaining calls on temporaries. The stream operator prints only the four fixed lines.
 */
#include "exception.h"

#include <utility>

Exception::Exception(std::string source, std::string function, std::string message)
    : source(std::move(source)), function(std::move(function)), message(std::move(message)) {}

Exception Exception::withPersonReport(std::string reason, const std::string& moreAdvice) const {
    Exception richer = *this;
    if (!reason.empty()) richer.personReason = std::move(reason);
    if (!moreAdvice.empty()) {
        // The advice always ends in LF, so a later addition starts on its own line: "Check names"
        // becomes "Check names\n".
        richer.advice += moreAdvice;
        if (richer.advice.back() != '\n') richer.advice += '\n';
    }
    return richer;
}

Exception Exception::placedAt(int line, int column) const {
    Exception placed = *this;
    if (faultLine < 1 && line >= 1) {
        placed.faultLine = line;
        placed.faultColumn = column < 1 ? 1 : column;
    }
    return placed;
}

Exception Exception::withFaultExcerpt(std::string line) const {
    Exception shown = *this;
    shown.faultExcerpt = std::move(line);
    shown.excerptGiven = true;
    return shown;
}

std::ostream& operator<<(std::ostream& o, const Exception& e) {
    o << "Your movement has raised an exception!" << std::endl;
    o << "    Class: " << e.source << std::endl;
    o << "    Function: " << e.function << std::endl;
    o << "    Reason: " << e.message << std::endl;
    return o;
}
