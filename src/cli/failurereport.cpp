#include "cli/failurereport.h"

#include <cstddef>
#include <string>

namespace relam::cli {

void writeReport(std::ostream& out, const Exception& e, ReportStyle style) {
    if (style == ReportStyle::FileForm) {
        out << e << std::endl;
        return;
    }
    std::string text = "relam: error: " + e.getPersonReason() + "\n";
    const std::string advice = e.getAdvice();
    for (std::size_t start = 0; start < advice.size();) {
        std::size_t end = advice.find('\n', start);
        if (end == std::string::npos) end = advice.size();
        text += "  " + advice.substr(start, end - start) + "\n";
        start = end + 1;
    }
    out << text << std::flush;
}

void writeOutOfMemoryReport(std::ostream& out, ReportStyle style) noexcept {
    static const char kFileFormText[] =
        "Your movement has raised an exception!\n"
        "    Class: System\n"
        "    Function: int main(int, char**)\n"
        "    Reason: Out of memory!\n"
        "\n";
    static const char kPersonText[] = "relam: error: Out of memory!\n";
    if (style == ReportStyle::FileForm) {
        out.write(kFileFormText, sizeof kFileFormText - 1);
    } else {
        out.write(kPersonText, sizeof kPersonText - 1);
    }
    out.flush();
}

}  // namespace relam::cli
