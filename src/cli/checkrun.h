#pragma once

#include <ostream>

#include "cli/commandline.h"

namespace relam::cli {

// Runs a command line of the form --check (see CheckRequest): loads the FILEs as one database
// and each --check-data folder as another, evaluates the model answer over each, and checks
// the answer, or every answer of the folder, each in a child process of its own (see
// isolatedcheck.h).
//
// One answer: writes to `out` the explanation and the counterexample, and returns 0 when the
// answer gives the model's result, 3 when it does not; when it fails, writes its report to
// `err` and returns 1. A folder: writes one CSV record (or JSON object) per answer to `out`
// and returns 0. Either way a failure of the model answer, of the tables or of the folder is
// reported on `err` with status 1.
int runCheck(const Invocation& invocation, std::ostream& out, std::ostream& err);

// The exit status of a check whose answers differ.
constexpr int kAnswersDiffer = 3;

}  // namespace relam::cli
