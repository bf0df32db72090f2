#pragma once

namespace relam::cli {

// Opens /dev/null on each of standard input, output and error that is closed, so that no file
// the program opens later takes descriptor 0, 1 or 2: a result file that became descriptor 1 or
// 2 would receive the reports meant for the terminal. Returns false when one could not be
// opened (the program should then stop, since it cannot tell its files from its streams).
bool openStandardDescriptors();

}  // namespace relam::cli
