#pragma once

#include <exception>
#include <new>
#include <ostream>

#include "errors.h"
#include "exception.h"

namespace relam::cli {

// Writes the report of a run that ran out of memory, the lines `errors::outOfMemory()` and an
// empty line give, without allocating: building an Exception takes memory, which is what ran
// out.
void writeOutOfMemoryReport(std::ostream& out) noexcept;

// The one way a run's failure becomes its report: runs `run`, which returns the exit status,
// and when it raises, writes the report to `out` (the four report lines and an empty line) and
// returns 1. A report is written as raised; running out of memory as errors::outOfMemory();
// any other failure of the standard library as errors::libraryFailure with its text.
template <typename Run>
int runReportingFailures(std::ostream& out, Run&& run) {
    try {
        return run();
    } catch (const Exception& e) {
        out << e << std::endl;
    } catch (const std::bad_alloc&) {
        writeOutOfMemoryReport(out);
    } catch (const std::exception& e) {
        out << errors::libraryFailure(e.what()) << std::endl;
    }
    return 1;
}

}  // namespace relam::cli
