/*
 * Turns an Exception into the text a reader gets, in one of two styles: the file form writes the
 * exception as it prints itself, while a person gets one reason line, an optional excerpt of the
 * faulty line with a caret under the column, and the advice indented. withProgramExcerpt supplies
 * that excerpt by cutting the fault's line out of the program text, so it has to run before
 * writeReport for the caret to appear. The out-of-memory report writes fixed texts only, since
 * building an Exception would allocate.
 */
#include "cli/failurereport.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "relam/files/displaytext.h"
#include "relam/operators/sourcetext.h"

namespace relam::cli {

namespace {

// At most this many characters of a line are shown on each side of the caret.
constexpr std::size_t kExcerptReach = 60;

// The excerpt's lines: the line as shown, and the caret under the `column`th character (counted
// from 1; past the line's end, just after it).
std::string excerptAndCaret(std::string_view line, int column) {
    // The characters of the line, each in its safe display form.
    std::vector<std::string> shown;
    // A character is a lead byte plus every following byte that continuesCharacter accepts, so a
    // multi-byte character such as π becomes one entry and takes one column.
    for (std::size_t i = 0; i < line.size();) {
        std::size_t end = i + 1;
        while (end < line.size() && continuesCharacter(line[end])) ++end;
        std::string character;
        appendDisplayText(character, line.substr(i, end - i));
        shown.push_back(std::move(character));
        i = end;
    }
    // Column 3 gives fault index 2; a column past the line's end is clamped to shown.size(), so
    // the caret lands just after the last character.
    const std::size_t fault = std::min(static_cast<std::size_t>(column - 1), shown.size());
    const std::size_t first = fault > kExcerptReach ? fault - kExcerptReach : 0;
    // Window example: with 200 characters and fault 100, first is 40 and last is 161, which is 60
    // characters on each side plus the fault's own.
    const std::size_t last = std::min(shown.size(), fault + kExcerptReach + 1);
    std::string text = "    ";
    std::string caret = "    ";
    if (first > 0) {
        text += "...";
        // The leading "..." takes three columns of text, so the caret line gets three spaces to
        // stay aligned.
        caret += "   ";
    }
    for (std::size_t k = first; k < last; ++k) {
        text += shown[k];
        // Only the characters before the fault pad the caret, each by its display width, so
        // escaped forms wider than one byte still line up.
        if (k < fault) caret.append(displayWidth(shown[k]), ' ');
    }
    if (last < shown.size()) text += "...";
    return text + "\n" + caret + "^\n";
}

}  // namespace

void writeReport(std::ostream& out, const Exception& e, ReportStyle style) {
    if (style == ReportStyle::FileForm) {
        out << e << std::endl;
        return;
    }
    std::string text = "relam: error: " + e.getPersonReason() + "\n";
    if (e.hasFaultExcerpt()) text += excerptAndCaret(e.getFaultExcerpt(), e.getFaultColumn());
    const std::string advice = e.getAdvice();
    // Each advice line is indented by two spaces; a trailing newline adds no empty line, and empty
    // advice adds nothing.
    for (std::size_t start = 0; start < advice.size();) {
        std::size_t end = advice.find('\n', start);
        if (end == std::string::npos) end = advice.size();
        text += "  " + advice.substr(start, end - start) + "\n";
        start = end + 1;
    }
    out << text << std::flush;
}

Exception withProgramExcerpt(const Exception& e, std::string_view program) {
    // An unplaced fault, or one that already carries an excerpt, is returned unchanged, so nested
    // excerptingFaults calls keep the first excerpt attached.
    if (e.getFaultLine() < 1 || e.hasFaultExcerpt()) return e;
    std::size_t start = 0;
    // This skips getFaultLine() - 1 newlines; a program with fewer lines returns e without an
    // excerpt.
    for (int line = 1; line < e.getFaultLine(); ++line) {
        start = program.find('\n', start);
        if (start == std::string_view::npos) return e;
        ++start;
    }
    std::size_t end = program.find('\n', start);
    if (end == std::string_view::npos) end = program.size();
    // A CRLF line end loses its CR so it is not shown in the excerpt.
    if (end > start && program[end - 1] == '\r') --end;
    return e.withFaultExcerpt(std::string(program.substr(start, end - start)));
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
        // sizeof - 1 leaves out the terminating NUL; write and static arrays keep this path from
        // allocating.
        out.write(kFileFormText, sizeof kFileFormText - 1);
    } else {
        out.write(kPersonText, sizeof kPersonText - 1);
    }
    out.flush();
}

}  // namespace relam::cli
