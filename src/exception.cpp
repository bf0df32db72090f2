#include "exception.h"

#include <utility>

Exception::Exception(std::string source, std::string function, std::string message)
    : source(std::move(source)), function(std::move(function)), message(std::move(message)) {}

std::ostream& operator<<(std::ostream& o, const Exception& e) {
    o << "Your movement has raised an exception!" << std::endl;
    o << "    Class: " << e.source << std::endl;
    o << "    Function: " << e.function << std::endl;
    o << "    Reason: " << e.message << std::endl;
    return o;
}
