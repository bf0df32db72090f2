#pragma once

#include <memory>

#include "cli/linereader.h"

namespace relam::cli {

// The shell's reader of standard input: with line editing and history when standard input is a
// terminal and the program was built with libedit; plain lines, with prompts, at a terminal
// otherwise; plain lines without prompts from a file or a pipe.
std::unique_ptr<LineReader> openStandardInput();

// True when the program was built with line editing.
bool hasLineEditing();

}  // namespace relam::cli
