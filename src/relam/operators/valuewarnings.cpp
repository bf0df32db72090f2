/*
 * Each ValueWarnings makes itself the thread's current gatherer when it is built and restores the
 * one it replaced when it is destroyed, so gatherers nest and must end in the reverse order of
 * their creation. noteValueTrouble writes only to the innermost gatherer, at most one line per
 * kind until take() clears the flags.
 */
#include "relam/operators/valuewarnings.h"

#include "errors.h"
#include "relam/operators/decimalarithmetic.h"

namespace relam {

namespace {

thread_local ValueWarnings* gathering = nullptr;

}  // namespace

ValueWarnings::ValueWarnings() : outer(gathering) {
    gathering = this;
}

ValueWarnings::~ValueWarnings() {
    gathering = outer;
}

std::vector<std::string> ValueWarnings::take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    // Clearing the flags lets each kind be reported once more after a take().
    for (bool& s : seen) s = false;
    return taken;
}

void noteValueTrouble(ValueTrouble trouble, std::string_view expression, std::string_view value) {
    if (gathering == nullptr) return;
    bool& seen = gathering->seen[static_cast<int>(trouble)];
    if (seen) return;
    seen = true;
    switch (trouble) {
        case ValueTrouble::NotANumber:
            gathering->lines.push_back(errors::warnings::notANumberInArithmetic(expression, value));
            break;
        case ValueTrouble::DivisionByZero:
            gathering->lines.push_back(errors::warnings::divisionByZero(expression));
            break;
        case ValueTrouble::TooLong:
            gathering->lines.push_back(errors::warnings::numberTooLong(expression, kLongestFactor));
            break;
    }
}

}  // namespace relam
