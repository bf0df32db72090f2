#pragma once

#include <ostream>
#include <string>

// The one error type of the system. Every failure carries three fixed texts: the class (or
// label) that raised it, the raising function's signature written as text, and the reason.
// Only the run catches it and prints it with the report operator below.
//
// The workbench and the shell report to people rather than to the file form's readers, and
// may say more: a reason of their own (the file form's, when empty) and advice on what to do,
// which only their report shows (see failurereport.h). The four-line report never shows them.
class Exception {
  public:
    Exception(std::string source, std::string function, std::string message);

    std::string getSource() const { return source; }
    std::string getFunction() const { return function; }
    std::string getMessage() const { return message; }
    // The reason the workbench and the shell show.
    std::string getPersonReason() const { return personReason.empty() ? message : personReason; }
    // Advice after the reason, lines ended by LF; empty when there is none.
    std::string getAdvice() const { return advice; }

    // This failure with the workbench's reason `reason` (unchanged when empty) and `advice`
    // added to what it already holds.
    Exception withPersonReport(std::string reason, const std::string& moreAdvice) const;

    // Where in the program's text the fault stands, when it is one of the text: its line and
    // column counted from 1, columns in characters; line 0 when it is not known.
    int getFaultLine() const { return faultLine; }
    int getFaultColumn() const { return faultColumn; }
    // This failure placed at `line`, `column` of the program; one placed already keeps its
    // place (the innermost reader knows it best), and a line below 1 places nothing.
    Exception placedAt(int line, int column) const;
    // The line of the program that holds the fault, as the person's report shows it above a
    // caret, once the run that knows the program's text has given it.
    bool hasFaultExcerpt() const { return excerptGiven; }
    std::string getFaultExcerpt() const { return faultExcerpt; }
    Exception withFaultExcerpt(std::string line) const;

    // Writes the four-line report, each line ended and flushed; field texts appear unchanged.
    friend std::ostream& operator<<(std::ostream& o, const Exception& e);

  private:
    std::string source;
    std::string function;
    std::string message;
    std::string personReason;
    std::string advice;
    int faultLine = 0;
    int faultColumn = 0;
    std::string faultExcerpt;
    bool excerptGiven = false;
};
