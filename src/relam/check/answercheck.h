#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relam/check/resultcomparison.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

// Checking an answer, a program, against a model answer over one or more databases: whether
// both give the same result on each, how they differ, and the smallest counterexample found.
namespace relam::check {

// One database the answers are checked on, and what a report calls it.
struct DataSet {
    std::string label;
    std::unique_ptr<Database> tables;
};

// The model answer, parsed and evaluated over every data set once for all answers.
//
// A program's assignments go into the database it runs on, so every run, the model's included,
// gets a fresh database holding the data set's tables (copies that share their rows).
class ModelAnswer {
  public:
    // Parses `text` and evaluates it over each data set; raises the first report, as the
    // program raises it.
    ModelAnswer(const std::string& text, const std::vector<DataSet>& data);

    const Program& program() const { return parsed; }
    // The model's result on data set i.
    const Table& resultOn(std::size_t i) const { return results[i]; }
    // The order the results keep: when the model's last step is a sort, its keys.
    const std::optional<OrderRule>& order() const { return rule; }

  private:
    Program parsed;
    std::vector<Table> results;
    std::optional<OrderRule> rule;
};

// Evaluates `program` over a fresh database holding `tables`' tables; raises as it does.
Table evaluateOn(const Program& program, const Database& tables);

// The sort keys of `program`'s value when its last step is a sort (through the assignments
// that name it), nothing otherwise.
std::optional<OrderRule> lastSortOf(const Program& program);

enum class Verdict { Same, Different, Error };

struct CheckSettings {
    // The time one answer may take: its runs over the data, then the search for a
    // counterexample, which stops with what it found when the time is up.
    std::chrono::milliseconds time{10000};
    // The most rows each list of missing and extra rows shows.
    std::size_t listedRows = 10;
    // A counterexample with more rows is reported by its size only.
    std::size_t printedCounterexampleRows = 100;
};

// The outcome of checking one answer.
struct CheckReport {
    Verdict verdict = Verdict::Error;
    // On the first data set where the results differ.
    std::size_t missing = 0;
    std::size_t extra = 0;
    // The rows of the smallest counterexample found; none when the answers are the same, when
    // the answer failed, or when the search was stopped before it found one.
    std::optional<std::size_t> counterexampleRows;
    bool minimal = false;
    // One line: what differs, or the answer's report; empty when the answers are the same.
    std::string message;
    // For one answer checked alone: the explanation, the counterexample's tables and both
    // results on it, or the answer's report of four lines.
    std::string details;
    // Whether this is the final report: the first one, sent before the search for a
    // counterexample starts, is kept when the search cannot finish.
    bool final = false;
};

// Checks `answerText` against `model` on every data set, within `settings.time` from now.
// A report of the answer (a syntax error, an unknown table) is an error verdict, not raised;
// exhausted memory raises std::bad_alloc, for the caller that set the limit to report. `publish`,
// when given, is told the report before the counterexample search starts and again at the end.
CheckReport checkAnswer(const ModelAnswer& model, const std::vector<DataSet>& data,
                        const std::string& answerText, const CheckSettings& settings,
                        const std::function<void(const CheckReport&)>& publish = nullptr);

// The report of an answer that failed with `cause`: its reason as the message, and as the
// details the four report lines, the reason led by "The answer failed: ".
CheckReport failedAnswer(const Exception& cause);

// A time as a report gives it in seconds: "10", "2.5".
std::string secondsText(std::chrono::milliseconds time);

}  // namespace relam::check
