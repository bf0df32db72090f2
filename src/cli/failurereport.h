#pragma once

#include <exception>
#include <new>
#include <ostream>
#include <string_view>

#include "errors.h"
#include "exception.h"

namespace relam::cli {

// Who reads a report: the file form's readers, who get the four report lines and an empty
// line, exactly as they always did; or a person at the workbench or the shell, who gets one
// line `relam: error: REASON` (the person's reason, see exception.h) and the advice after it,
// each line of it indented by two spaces.
enum class ReportStyle { FileForm, Person };

// Writes the report of `e` in `style`. A person's report of a fault placed in the program's
// text, whose line was given (see withProgramExcerpt), shows that line after the reason,
// indented by four spaces, and a caret under the fault's column:
//
//     relam: error: Unknown attribute: 'nme'!
//         project[nme](S)
//                 ^
//       Did you mean 'name'?
//
// Each character is one column (π and ⋈ as much as a), in the terminal-safe form of
// displaytext.h; a long line is cut to a window around the caret, its cut ends shown as "...".
void writeReport(std::ostream& out, const Exception& e, ReportStyle style);

// `e` with the line of `program` that its fault stands in, when it is placed in a line the text
// has: `program` is the text whose first character stands at line 1, column 1.
Exception withProgramExcerpt(const Exception& e, std::string_view program);

// Runs `run` and returns what it returns; a report it raises gets the line of `program` that
// holds its fault (see withProgramExcerpt).
template <typename Run>
auto excerptingFaults(std::string_view program, Run&& run) -> decltype(run()) {
    try {
        return run();
    } catch (const Exception& e) {
        throw withProgramExcerpt(e, program);
    }
}

// Writes the report of a run that ran out of memory, the lines `errors::outOfMemory()` gives
// in `style`, without allocating: building an Exception takes memory, which is what ran out.
void writeOutOfMemoryReport(std::ostream& out, ReportStyle style = ReportStyle::FileForm) noexcept;

// The one way a run's failure becomes its report: runs `run`, which returns the exit status,
// and when it raises, writes the report to `out` in `style` and returns 1. A report is written
// as raised; running out of memory as errors::outOfMemory(); any other failure of the standard
// library as errors::libraryFailure with its text.
template <typename Run>
int runReportingFailures(std::ostream& out, Run&& run, ReportStyle style = ReportStyle::FileForm) {
    try {
        return run();
    } catch (const Exception& e) {
        writeReport(out, e, style);
    } catch (const std::bad_alloc&) {
        writeOutOfMemoryReport(out, style);
    } catch (const std::exception& e) {
        writeReport(out, errors::libraryFailure(e.what()), style);
    }
    return 1;
}

}  // namespace relam::cli
