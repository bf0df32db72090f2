#include "exception.h"

#include <utility>

Exception::Exception(std::string source, std::string function, std::string message)
    : source(std::move(source)), function(std::move(function)), message(std::move(message)) {}

Exception Exception::withPersonReport(std::string reason, const std::string& moreAdvice) const {
    Exception richer = *this;
    if (!reason.empty()) richer.personReason = std::move(reason);
    if (!moreAdvice.empty()) {
        richer.advice += moreAdvice;
        if (richer.advice.back() != '\n') richer.advice += '\n';
    }
    return richer;
}

std::ostream& operator<<(std::ostream& o, const Exception& e) {
    o << "Your movement has raised an exception!" << std::endl;
    o << "    Class: " << e.source << std::endl;
    o << "    Function: " << e.function << std::endl;
    o << "    Reason: " << e.message << std::endl;
    return o;
}
