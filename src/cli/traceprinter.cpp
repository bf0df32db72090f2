#include "cli/traceprinter.h"

#include <sstream>
#include <string>
#include <string_view>

#include "relam/files/displaytext.h"
#include "relam/files/outputformat.h"

namespace relam::cli {

namespace {

std::string rowCount(int count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// The first `limit` rows of `table` as the table format shows them, without its closing count.
std::string firstRows(const Table& table, std::size_t limit, const NullText& nullText) {
    Table shown(table.getName(), table.getAttributes());
    std::size_t count = static_cast<std::size_t>(table.getRowNumber());
    if (limit < count) count = limit;
    // Every row shown as the table holds it: a bag's repeats too.
    for (std::size_t i = 0; i < count; ++i)
        shown.addDistinctRow(table.rowValues(static_cast<int>(i)));
    std::ostringstream text;
    writeTable(text, shown, OutputFormat::Table, nullText);
    std::string lines = text.str();
    // Drops the "(N rows)" line, which would count only the rows shown.
    std::size_t last = lines.rfind('\n', lines.size() >= 2 ? lines.size() - 2 : 0);
    lines.resize(last == std::string::npos ? 0 : last + 1);
    return lines;
}

}  // namespace

void TracePrinter::beginStatement(int number, const std::string& assigned) {
    label = "[" + std::to_string(number);
    if (!assigned.empty()) {
        label += ' ';
        appendDisplayText(label, assigned);
    }
    label += "] ";
    labelWidth = displayWidth(label);
}

void TracePrinter::stepEvaluated(const EvaluationStep& step) {
    int levels = step.depth < kMaxIndentLevels ? step.depth : kMaxIndentLevels;
    // The rows line up under the step's operator, past its label.
    std::string indent(labelWidth + static_cast<std::size_t>(levels) * 2, ' ');
    std::string line = label + indent.substr(labelWidth);
    if (step.depth > kMaxIndentLevels) line += "(depth " + std::to_string(step.depth) + ") ";
    appendDisplayText(line, step.keyword);
    if (!step.parameter.empty()) {
        line += '[';
        appendDisplayText(line, step.parameter);
        line += ']';
    }
    line += '(';
    for (std::size_t i = 0; i < step.operands.size(); ++i) {
        if (i > 0) line += ", ";
        appendDisplayText(line, step.operands[i]);
    }
    line += "): " + rowCount(step.result.getRowNumber()) + '\n';
    out << line;
    if (rows == 0 || step.result.getColumnNumber() == 0) return;
    std::string table = firstRows(step.result, rows, nullText);
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        out << indent << "  " << std::string_view(table).substr(start, end - start + 1);
        start = end + 1;
    }
    std::size_t shown = static_cast<std::size_t>(step.result.getRowNumber());
    if (shown > rows) {
        out << indent << "  ... " << rowCount(step.result.getRowNumber() - static_cast<int>(rows))
            << " more\n";
    }
}

}  // namespace relam::cli
