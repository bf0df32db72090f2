#pragma once

#include <string>

// How an evaluation treats a person's data. The file form evaluates under the defaults: it
// matches attributes by name and type and never warns, so its output stays as it always was.
// The forms that talk with a person (-e, -f, INPUT, the shell) install their own rules for the
// run: attributes matched by name, and warnings where an answer may not be what was meant.
//
// The rules are set for a whole run by the command line, so the operators read them where they
// are, without a parameter through every layer between.
namespace relam {

// Where warnings go: a line of text each, without "relam: warning: " and without a line end.
class WarningSink {
  public:
    virtual ~WarningSink() = default;
    virtual void warn(const std::string& text) = 0;
    // A warning of which one of its `kind` is enough: the first of them, whatever its text,
    // stands for the others until a statement begins.
    virtual void warnOncePerKind(const std::string& kind, const std::string& text) {
        (void)kind;
        warn(text);
    }
    // Told when the evaluation of another statement begins, for a sink that shows a warning
    // once per statement.
    virtual void statementBegins() {}
};

struct EvaluationRules {
    // Null: nothing listens, and the operators skip the checks that would warn.
    WarningSink* warnings = nullptr;
    // Attributes go by name alone, as a person reads a table: the natural join, semi-, anti-
    // and outer joins, division and the set operators match them by name, whatever their type
    // labels (the result keeps the left operand's label), and a result that would have two
    // attributes of one name (the product of a table with itself) is refused.
    bool attributesByName = false;
    // Tables are bags, as in SQL: the rows read keep their repeats, and every operator keeps
    // them as SQL's ALL forms do (union adds multiplicities, difference subtracts them, ...);
    // only duplicate removal (delta) removes them. Off, every table is a set.
    bool bags = false;
};

// The rules in force: the defaults unless a ScopedEvaluationRules holds others.
const EvaluationRules& evaluationRules();

// Installs `rules` for its lifetime, then restores the rules it found.
class ScopedEvaluationRules {
  public:
    explicit ScopedEvaluationRules(const EvaluationRules& rules);
    ~ScopedEvaluationRules();
    ScopedEvaluationRules(const ScopedEvaluationRules&) = delete;
    ScopedEvaluationRules& operator=(const ScopedEvaluationRules&) = delete;

  private:
    EvaluationRules previous;
};

}  // namespace relam
