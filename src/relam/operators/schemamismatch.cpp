/*
 * Builds the schema-mismatch error for operators whose operands need equal schemas, adding a
 * suggested change to the right operand. A reordering is tried first, and a renaming only when no
 * reordering fits; when neither fits, the suggestion is empty.
 */
#include "relam/operators/schemamismatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "errors.h"

namespace relam {

namespace {

std::string written(const Attributes& schema) {
    return "(" + schema.getAttributesAsString();
}

// The renaming of `right` that gives it `left`'s names; empty when none would do.
std::string renamingTo(const std::vector<Attribute>& left, const std::vector<Attribute>& right) {
    // A renaming keeps width and each position's type, so any difference in these rules it out;
    // for example, right (x int) against left (a int) gives "rename[x -> a]".
    if (left.size() != right.size()) return {};
    std::string items;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].getFirst() != right[i].getFirst()) return {};
        if (left[i].getSecond() == right[i].getSecond()) continue;
        if (!items.empty()) items += ", ";
        items += right[i].getSecond() + " -> " + left[i].getSecond();
    }
    // If every name already matches, there is nothing to rename and the result is empty.
    return items.empty() ? std::string() : "rename[" + items + "]";
}

// The projection that puts `right`'s attributes in `left`'s order; empty when they differ.
std::string reorderingTo(const std::vector<Attribute>& left, const std::vector<Attribute>& right) {
    std::vector<Attribute> a = left;
    std::vector<Attribute> b = right;
    auto byName = [](const Attribute& x, const Attribute& y) {
        return x.getSecond() != y.getSecond() ? x.getSecond() < y.getSecond()
                                              : x.getFirst() < y.getFirst();
    };
    // Sorting copies by name and then type makes the comparison ignore order; for example, left
    // (a, b) and right (b, a) give "project[a, b]", listed in left's order.
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    if (a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin())) return {};
    std::string names;
    for (const Attribute& entry : left) {
        if (!names.empty()) names += ", ";
        names += entry.getSecond();
    }
    return "project[" + names + "]";
}

}  // namespace

Exception schemaMismatchOf(const char* function, const char* keyword, const Attributes& left,
                           const Attributes& right) {
    std::string change = reorderingTo(left.entries(), right.entries());
    if (change.empty()) change = renamingTo(left.entries(), right.entries());
    return errors::schemaMismatch(function, keyword, written(left), written(right), change);
}

}  // namespace relam
