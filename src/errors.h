#pragma once

#include <cstddef>
#include <string>

#include "exception.h"

// Every report that relam raises, one named constructor each: the class, the function and the
// reason of a failure are written here once, so that a search for a constructor's name finds
// every place that raises it. Each comment gives the reason text.
namespace errors {

// "Can't open file: '<name>'!", raised by the Scribe function `function`.
Exception cantOpenFile(const std::string& function, const std::string& name);
// "Can't write file: '<name>'!"
Exception cantWriteFile(const std::string& name);

// "Line <line> is longer than <N> MiB!" (or "<N> bytes!"), raised while the input is read.
Exception lineTooLong(std::size_t line, std::size_t bytes);

}  // namespace errors
