#pragma once

#include <ostream>
#include <string>

// The one error type of the system. Every failure carries three fixed texts: the class (or
// label) that raised it, the raising function's signature written as text, and the reason.
// Only the run catches it and prints it with the report operator below.
class Exception {
  public:
    Exception(std::string source, std::string function, std::string message);

    std::string getSource() const { return source; }
    std::string getFunction() const { return function; }
    std::string getMessage() const { return message; }

    // Writes the four-line report, each line ended and flushed; field texts appear unchanged.
    friend std::ostream& operator<<(std::ostream& o, const Exception& e);

  private:
    std::string source;
    std::string function;
    std::string message;
};
