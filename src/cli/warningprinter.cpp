#include "cli/warningprinter.h"

namespace relam::cli {

void WarningPrinter::warn(const std::string& text) {
    if (!shown.insert(text).second) return;
    out << "relam: warning: " << text << '\n';
    out.flush();
}

}  // namespace relam::cli
