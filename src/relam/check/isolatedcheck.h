#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "relam/check/answercheck.h"

// Checking an answer in a child process of its own, so that no answer can stall or break the
// check of the others: an endless product is stopped at the time limit, a run that needs too
// much memory meets the memory limit, and whatever ends the child, the parent reports it as
// the answer's error.
namespace relam::check {

struct IsolationLimits {
    // The memory the answer's child may take beyond what the check already holds, in MiB.
    std::size_t memoryMiB = 1024;
};

// Runs checkAnswer in a child process (fork) with an address-space limit (setrlimit) of
// `limits.memoryMiB` above its start, no core file and no file writes, and returns the report
// it sends back through a pipe. The child is killed when it is still running half the check
// time (and a second) past `settings.time`; the report it sent before its counterexample
// search started is then kept, with a message saying so, and with none the answer took too
// long. A child that ends without a report is an error verdict naming the signal. Under
// AddressSanitizer, whose shadow memory needs terabytes of address space, the memory limit
// is not set. Raises only when no child can be started (the report of exhausted memory).
CheckReport checkAnswerIsolated(const ModelAnswer& model, const std::vector<DataSet>& data,
                                const std::string& answerText, const CheckSettings& settings,
                                const IsolationLimits& limits);

// A report as bytes and back: what the child writes to the pipe. readReports returns the
// reports of the complete records in `bytes`, in order.
std::string encodeReport(const CheckReport& report);
std::vector<CheckReport> decodeReports(const std::string& bytes);

}  // namespace relam::check
