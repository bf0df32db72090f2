/*
 * Keeps one shared set of evaluation rules, read through evaluationRules(); each
 * ScopedEvaluationRules overwrites it and restores the saved copy when destroyed.
 */
#include "evaluationrules.h"

namespace relam {

namespace {

EvaluationRules& rulesInForce() {
    static EvaluationRules rules;
    return rules;
}

}  // namespace

const EvaluationRules& evaluationRules() {
    return rulesInForce();
}

// The old rules are copied before being overwritten, so nested scopes restore correctly only if
// destroyed in reverse order.
ScopedEvaluationRules::ScopedEvaluationRules(const EvaluationRules& rules)
    : previous(rulesInForce()) {
    rulesInForce() = rules;
}

ScopedEvaluationRules::~ScopedEvaluationRules() {
    rulesInForce() = previous;
}

}  // namespace relam
