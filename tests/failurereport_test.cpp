/*
 * Tests the command line's failure reporting. writeOutOfMemoryReport must write exactly what
 * streaming errors::outOfMemory() writes. runReportingFailures must return a callable's status
 * unchanged and write nothing when the callable returns. When the callable throws an Exception,
 * std::bad_alloc or std::length_error, it must write the matching catalogue report and return 1.
 */
#include "cli/failurereport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "errors.h"
#include "exception.h"

namespace relam::cli {
namespace {

// std::endl adds a newline, so the expected text ends the way a written report does.
std::string streamed(const Exception& e) {
    std::ostringstream out;
    out << e << std::endl;
    return out.str();
}

// The report written without allocating must stay the one the catalogue gives.
TEST(FailureReportTest, OutOfMemoryReportIsTheCataloguesWrittenWithoutAllocating) {
    std::ostringstream out;
    writeOutOfMemoryReport(out);
    EXPECT_EQ(out.str(), streamed(errors::outOfMemory()));
}

TEST(FailureReportTest, EachKindOfFailureBecomesItsReportAndStatusOne) {
    const Exception report = errors::noTableNamed("R");
    struct Case {
        const char* label;
        std::function<int()> run;
        int status;
        std::string written;
    };
    // The statuses 0 and 2 both check that a returned status passes through as it is. The library
    // failure report carries the exception's what() text.
    const Case cases[] = {
        {"success", [] { return 0; }, 0, ""},
        {"status passed on", [] { return 2; }, 2, ""},
        {"report", [&]() -> int { throw report; }, 1, streamed(report)},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, 1,
         streamed(errors::outOfMemory())},
        {"library failure", []() -> int { throw std::length_error("too long"); }, 1,
         streamed(errors::libraryFailure("too long"))},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(runReportingFailures(out, c.run), c.status) << c.label;
        EXPECT_EQ(out.str(), c.written) << c.label;
    }
}

}  // namespace
}  // namespace relam::cli
