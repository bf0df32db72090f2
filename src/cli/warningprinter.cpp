/*
 * A repeated text or kind stops where insert finds it already present; a new kind's text still
 * goes through warn, so an identical text shown earlier stays silent.
 */
#include "cli/warningprinter.h"

namespace relam::cli {

void WarningPrinter::warn(const std::string& text) {
    if (!shown.insert(text).second) return;
    out << "relam: warning: " << text << '\n';
    out.flush();
}

void WarningPrinter::warnOncePerKind(const std::string& kind, const std::string& text) {
    if (!kindsShown.insert(kind).second) return;
    warn(text);
}

}  // namespace relam::cli
