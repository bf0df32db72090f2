#pragma once

#include <string>

#include "cli/commandline.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"

namespace relam::cli {

// Writes the picture the invocation asks for (--tree, --export) to its result file or standard
// output, and returns 0; with --basic, of the program's basic form (basicform.h). A failing program
// raises its report and writes nothing, except for the page (--export html), which is written with
// the failed node highlighted and the report before the report is raised.
int writePicture(const Invocation& invocation, const Program& program,
                 const std::string& programText, Database& db);

}  // namespace relam::cli
