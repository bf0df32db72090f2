/*
 * The terminal check comes first, so a file or a pipe never gets line editing even when libedit
 * loads; at a terminal, libedit is tried before prompted plain lines.
 */
#include "cli/terminal/standardinput.h"

#include <unistd.h>

#include <iostream>

#ifdef RELAM_HAVE_LIBEDIT
#include "cli/terminal/editlinereader.h"
#endif

namespace relam::cli {

std::unique_ptr<LineReader> openStandardInput() {
    if (isatty(STDIN_FILENO) == 0) return std::make_unique<StreamLineReader>(std::cin);
#ifdef RELAM_HAVE_LIBEDIT
    if (EditLineReader::available()) return std::make_unique<EditLineReader>(defaultHistoryFile());
#endif
    return std::make_unique<StreamLineReader>(std::cin, &std::cout);
}

bool hasLineEditing() {
#ifdef RELAM_HAVE_LIBEDIT
    return EditLineReader::available();
#else
    return false;
#endif
}

}  // namespace relam::cli
