#pragma once

#include <exception>
#include <new>
#include <ostream>

#include "errors.h"
#include "exception.h"

namespace relam::cli {

// Who reads a report: the file form's readers, who get the four report lines and an empty
// line, exactly as they always did; or a person at the workbench or the shell, who gets one
// line `relam: error: REASON` (the person's reason, see exception.h) and the advice after it,
// each line of it indented by two spaces.
enum class ReportStyle { FileForm, Person };

// Writes the report of `e` in `style`.
void writeReport(std::ostream& out, const Exception& e, ReportStyle style);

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
