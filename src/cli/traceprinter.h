#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "relam/expression/program.h"
#include "relam/files/nulltext.h"

namespace relam::cli {

// Writes each operator's result as it is evaluated, so that a reader sees how an answer came
// about. Each step is a line, labelled with its statement (see beginStatement), with the operator
// and its parameter as written, its operands' names, and its row count, then its first rows as a
// small table, all indented two blanks a level below the root so that the tree shows:
//
//       select[city = 'Paris'](suppliers): 2 rows
//         id | name
//         ---+------
//         1  | Anna
//     project[name](select(suppliers, city = 'Paris')): 2 rows
//     ...
//
// Everything shown passes through the safe display form (displaytext.h). Indentation stops
// growing at kMaxIndentLevels, deeper steps naming their depth instead, so that the trace of a
// deep tree stays proportional to its steps (operand names come already cut to a bounded
// length).
class TracePrinter : public EvaluationObserver {
  public:
    static constexpr int kMaxIndentLevels = 32;

    TracePrinter(std::ostream& out, std::size_t rows, NullText nullText = NullText())
        : out(out), rows(rows), nullText(std::move(nullText)) {}

    // Labels the steps that follow with the statement's number (from 1) and, for an assignment,
    // its name: "[2 Top] ". Steps before any statement is named go unlabelled.
    void beginStatement(int number, const std::string& assigned);

    // Whether each statement labels its steps as it starts (a lone expression, such as a line
    // of the shell, needs no label).
    void labelStatements(bool on) { labelling = on; }
    void statementStarting(int number, const std::string& assigned) override {
        if (labelling) beginStatement(number, assigned);
    }

    void stepEvaluated(const EvaluationStep& step) override;

  private:
    std::ostream& out;
    std::size_t rows;
    NullText nullText;  // NULL's spelling in the rows shown
    std::string label;
    std::size_t labelWidth = 0;
    bool labelling = false;
};

}  // namespace relam::cli
