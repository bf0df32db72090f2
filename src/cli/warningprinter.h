#pragma once

#include <ostream>
#include <string>
#include <unordered_set>

#include "evaluationrules.h"

namespace relam::cli {

// Writes each warning as a line "relam: warning: <text>" to `out`, once: an expression that
// meets the same operand twice (a union of two equal selections, say) warns once. The shell
// forgets what it showed when a statement begins, so that a statement run again warns again.
// A warning given with a kind is shown for the first of that kind only.
class WarningPrinter : public WarningSink {
  public:
    explicit WarningPrinter(std::ostream& out) : out(out) {}
    void warn(const std::string& text) override;
    void warnOncePerKind(const std::string& kind, const std::string& text) override;
    void statementBegins() override {
        shown.clear();
        kindsShown.clear();
    }

  private:
    std::ostream& out;
    std::unordered_set<std::string> shown;
    std::unordered_set<std::string> kindsShown;
};

}  // namespace relam::cli
