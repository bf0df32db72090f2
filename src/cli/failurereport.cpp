#include "cli/failurereport.h"

namespace relam::cli {

void writeOutOfMemoryReport(std::ostream& out) noexcept {
    static const char kText[] =
        "Your movement has raised an exception!\n"
        "    Class: System\n"
        "    Function: int main(int, char**)\n"
        "    Reason: Out of memory!\n"
        "\n";
    out.write(kText, sizeof kText - 1);
    out.flush();
}

}  // namespace relam::cli
