/*
 * Checks an answer program against a model answer. Both are evaluated on fresh copies of each data
 * set, and the first data set where the results differ is reported. shrinkRows then searches that
 * set's rows for a small selection that still shows the same kind of difference. The first report
 * goes to publish before the search, so a caller that stops the search still holds a verdict. The
 * final report adds the counterexample's size and, when it is small enough, its tables and both
 * results; a report the answer raises becomes an Error verdict, while exhausted memory propagates.
 */
#include "relam/check/answercheck.h"

#include <sstream>
#include <utility>

#include "errors.h"
#include "exception.h"
#include "relam/check/rowshrinking.h"
#include "relam/expression/commands.h"

namespace relam::check {

namespace {

using Clock = std::chrono::steady_clock;

void copyTables(const Database& from, Database& into) {
    for (int t = 0; t < from.getTableNumber(); ++t) into.addTable(from.tableAt(t));
}

// The tables of `from` cut down to the rows of `rows`, which come in table order.
void fillSubDatabase(const Database& from, const RowSelection& rows, Database& into) {
    // next walks rows once across all tables, and each table takes the run of entries with its
    // index: {(0,2),(0,5),(1,0)} gives table 0 rows 2 and 5 and table 1 row 0; a table with no
    // entries is kept without rows.
    std::size_t next = 0;
    for (int t = 0; t < from.getTableNumber(); ++t) {
        const Table& table = from.tableAt(t);
        std::vector<int> kept;
        for (; next < rows.size() && rows[next].table == t; ++next) kept.push_back(rows[next].row);
        // The cut keeps the table's name and schema, so programs naming the table still run on the
        // sub-database.
        Table cut(table.getName(), table.schema());
        cut.shareRowsAt(table, kept);
        into.addTable(cut);
    }
}

std::string reportText(const Exception& e) {
    std::ostringstream text;
    text << e;
    return text.str();
}

std::string resultText(const Table& result) {
    // Renamed on a copy, so both results print under the name "result" whatever the table was
    // called.
    Table named = result;
    named.setName("result");
    std::ostringstream text;
    text << named;
    return text.str();
}

// The counterexample's part of the details: its size, and unless the results are missing (a
// counterexample too large to show), its tables and both results on it.
std::string describeCounterexample(const Database& sub, const ShrinkResult& found,
                                   const Table* modelResult, const Table* answerResult,
                                   const Difference& difference) {
    std::size_t rows = found.rows.size();
    std::string text;
    if (rows == 0) {
        // A schema difference with no rows gets its own sentence and no tables or results, since
        // it holds on any rows.
        if (difference.kind == DifferenceKind::Schema) {
            return "\nThe attribute names do not depend on the rows: the answers differ on the "
                   "tables without rows too.\n";
        }
        text = "\nThe answers differ already on the tables without rows.\n";
    } else {
        text = "\nThe smallest counterexample found has " + std::to_string(rows) +
               (rows == 1 ? " row" : " rows");
        text += found.minimal
                    ? ", and it is minimal: without any one of its rows the answers agree.\n"
                    : "; the search stopped at the time limit, so it may not be minimal.\n";
    }
    // A null model result marks a counterexample above printedCounterexampleRows; only the size
    // text is kept.
    if (modelResult == nullptr) return text + "It is too large to show.\n";
    std::string empty;
    int emptyCount = 0;
    std::ostringstream tables;
    for (int t = 0; t < sub.getTableNumber(); ++t) {
        const Table& table = sub.tableAt(t);
        // Empty tables are named rather than printed: two empty tables a and b give " (a, b are
        // empty)".
        if (table.getRowNumber() == 0) {
            empty += (empty.empty() ? "" : ", ") + table.getName();
            ++emptyCount;
        } else {
            tables << table;
        }
    }
    if (rows > 0) {
        text += "\nThe counterexample's tables";
        if (emptyCount > 0) text += " (" + empty + (emptyCount > 1 ? " are" : " is") + " empty)";
        text += ":\n" + tables.str();
    } else {
        text += "\n";
    }
    text += "The model's result on it:\n" + resultText(*modelResult);
    text += "The answer's result on it:\n" + resultText(*answerResult);
    text += "On it: " + summariseDifference(difference) + ".\n";
    return text;
}

}  // namespace

Table evaluateOn(const Program& program, const Database& tables) {
    Database fresh;
    copyTables(tables, fresh);
    return evaluateProgram(program, fresh);
}

std::optional<OrderRule> lastSortOf(const Program& program) {
    std::size_t at = program.statements.size();
    // Walks back from the last statement. A statement whose root is a name jumps to the latest
    // earlier statement assigning that name, and one whose root is a command decides the outcome.
    while (at > 0) {
        const Statement& statement = program.statements[at - 1];
        const SyntaxNode& root = statement.nodes.front();
        if (!root.table) {
            // The first rows of a sort keep its order.
            const SyntaxNode* ordered = &root;
            // Limits are stepped through to their first operand, so a Limit of a Sort still
            // reports the sort's keys.
            while (ordered->command != nullptr && ordered->command->operation == Operation::Limit)
                ordered = &statement.nodes[ordered->operands.front()];
            if (ordered->table || ordered->command == nullptr ||
                ordered->command->operation != Operation::Sort)
                return std::nullopt;
            return OrderRule{ordered->parameter->text};
        }
        // A name: the value of the latest assignment to it before this statement, if any.
        std::size_t assigned = at - 1;
        while (assigned > 0 && program.statements[assigned - 1].assigned != root.text) --assigned;
        at = assigned;
    }
    return std::nullopt;
}

ModelAnswer::ModelAnswer(const std::string& text, const std::vector<DataSet>& data)
    : parsed(parseProgram(text)), rule(lastSortOf(parsed)) {
    for (const DataSet& set : data) results.push_back(evaluateOn(parsed, *set.tables));
}

std::string secondsText(std::chrono::milliseconds time) {
    // Whole seconds come first, then the milliseconds with trailing zeros dropped: 2500 ms gives
    // "2" and fraction 500, then "500", then "5", so "2.5"; 10000 ms gives "10".
    std::string text = std::to_string(time.count() / 1000);
    long long fraction = time.count() % 1000;
    if (fraction != 0) {
        // Adding 1000 keeps leading zeros: 50 ms prints as "1050", giving "050" and then "05".
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

CheckReport failedAnswer(const Exception& cause) {
    CheckReport failed;
    failed.verdict = Verdict::Error;
    failed.message = cause.getMessage();
    failed.details = reportText(errors::answerFailed(cause));
    failed.final = true;
    return failed;
}

CheckReport checkAnswer(const ModelAnswer& model, const std::vector<DataSet>& data,
                        const std::string& answerText, const CheckSettings& settings,
                        const std::function<void(const CheckReport&)>& publish) {
    // The deadline covers both the answer's runs and the later counterexample search, which
    // receives it.
    Clock::time_point deadline = Clock::now() + settings.time;
    Program answer;
    std::vector<Table> results;
    try {
        answer = parseProgram(answerText);
        for (const DataSet& set : data) {
            results.push_back(evaluateOn(answer, *set.tables));
            // The time is checked only between data sets, so one long evaluation can pass the
            // deadline before the check notices.
            if (Clock::now() > deadline) {
                return failedAnswer(errors::checkTimeExceeded(secondsText(settings.time)));
            }
        }
    } catch (const Exception& e) {
        return failedAnswer(e);
    }

    std::size_t differing = 0;
    Difference difference;
    // The loop leaves differing at the first data set with a difference, or at data.size() with
    // kind None when all agree.
    for (; differing < data.size(); ++differing) {
        difference = compareResults(model.resultOn(differing), results[differing], model.order(),
                                    settings.listedRows);
        if (difference.kind != DifferenceKind::None) break;
    }
    CheckReport report;
    if (difference.kind == DifferenceKind::None) {
        report.verdict = Verdict::Same;
        report.details = explainDifference(difference, model.order());
        report.final = true;
        return report;
    }
    const DataSet& set = data[differing];
    report.verdict = Verdict::Different;
    report.missing = difference.missingCount;
    report.extra = difference.extraCount;
    report.message = summariseDifference(difference);
    report.details = explainDifference(difference, model.order());
    // With several data sets the message names the set, and the details' leading "T" becomes "On
    // <label>, t".
    if (data.size() > 1) {
        report.message += " on " + set.label;
        // The explanation starts with "The answer ...".
        report.details = "On " + set.label + ", t" + report.details.substr(1);
    }
    if (publish) publish(report);

    // The full results are dropped before the search; the search builds results of its own on each
    // selection.
    results.clear();
    const Database& tables = *set.tables;
    DifferenceKind kind = difference.kind;
    // A selection counts only when both programs run on it and give the same kind of difference as
    // on the full data; comparing with 0 listed rows yields the kind alone.
    auto stillDiffers = [&](const RowSelection& rows) {
        Database sub;
        fillSubDatabase(tables, rows, sub);
        try {
            Table modelResult = evaluateOn(model.program(), sub);
            Table answerResult = evaluateOn(answer, sub);
            return compareResults(modelResult, answerResult, model.order(), 0).kind == kind;
        } catch (const Exception&) {
            // A sub-database on which either program fails shows nothing to compare.
            return false;
        }
    };
    // The row counts per table, in table order, are the space shrinkRows selects rows from.
    std::vector<int> tableRows;
    for (int t = 0; t < tables.getTableNumber(); ++t) {
        tableRows.push_back(tables.tableAt(t).getRowNumber());
    }
    ShrinkResult found = shrinkRows(tableRows, stillDiffers, deadline);
    report.counterexampleRows = found.rows.size();
    report.minimal = found.minimal;
    if (!found.minimal) report.message += "; the counterexample may not be minimal";

    Database sub;
    fillSubDatabase(tables, found.rows, sub);
    // Both programs ran on this selection already (the search keeps only selections on which
    // they did), so they run again here; a failure now would be exhausted memory.
    if (found.rows.size() <= settings.printedCounterexampleRows) {
        Table modelResult = evaluateOn(model.program(), sub);
        Table answerResult = evaluateOn(answer, sub);
        Difference onIt =
            compareResults(modelResult, answerResult, model.order(), settings.listedRows);
        report.details += describeCounterexample(sub, found, &modelResult, &answerResult, onIt);
    } else {
        report.details += describeCounterexample(sub, found, nullptr, nullptr, difference);
    }
    report.final = true;
    return report;
}

}  // namespace relam::check
