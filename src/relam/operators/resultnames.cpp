/*
 * Builds result names from operand names: plain call names, comma lists, qualified schemas, and
 * ResultNames. ResultNames stores each name as a recipe that refers to earlier recipes by index,
 * and spells it only when asked. Each recipe's length is worked out when it is made, with
 * saturating addition, so spell can refuse a name that is too long and abbreviated can stop early
 * without building it. write walks the recipes with an explicit stack, putting the parts in the
 * same order as callName, so a spelled name equals callName applied to the spelled operands.
 */
#include "relam/operators/resultnames.h"

#include <limits>
#include <unordered_set>
#include <utility>

#include "errors.h"
#include "relam/model/attributes.h"

namespace relam {

namespace {

constexpr std::string_view kOpen = "(";
constexpr std::string_view kSeparator = ", ";
constexpr std::string_view kClose = ")";
constexpr std::string_view kQualifier = ".";

// a + b, or the largest std::size_t where that would wrap: names of exponential recipes are
// measured, never written.
std::size_t plus(std::size_t a, std::size_t b) {
    // Comparing a with max minus b cannot itself wrap, unlike testing a + b; for example, a = max
    // - 1 and b = 5 gives max instead of 3.
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                           : a + b;
}

std::size_t callLength(std::size_t head, std::size_t first, std::size_t second) {
    // The three fixed pieces add 4 bytes, so head "join" with one-byte operands gives 4 + 4 + 1 +
    // 1 = 10, the size of "join(A, B)".
    return plus(plus(head, kOpen.size() + kSeparator.size() + kClose.size()), plus(first, second));
}

}  // namespace

std::string callName(std::string_view head, std::string_view first, std::string_view second) {
    std::string name;
    name.reserve(callLength(head.size(), first.size(), second.size()));
    name += head;
    name += kOpen;
    name += first;
    name += kSeparator;
    name += second;
    name += kClose;
    return name;
}

// Only names after the first get a separator: an empty list gives an empty string, and {"a", "b"}
// gives "a,b".
std::string nameList(const std::list<std::string>& names) {
    std::string text;
    bool first = true;
    for (const std::string& name : names) {
        if (!first) text += ',';
        text += name;
        first = false;
    }
    return text;
}

Attributes qualifiedSchema(const Table& t1, const Table& t2) {
    const std::string n1 = t1.getName();
    const std::string n2 = t2.getName();
    const std::pair<const std::string*, const Attributes*> parts[] = {{&n1, &t1.schema()},
                                                                      {&n2, &t2.schema()}};
    // This first pass only measures, so both limits are checked before any name is allocated;
    // table "A" with attribute "x" counts 1 + 1 + 1 = 3 bytes.
    std::size_t total = 0;
    for (const auto& [table, schema] : parts) {
        for (const Attribute& entry : schema->entries()) {
            const std::size_t length = table->size() + kQualifier.size() + entry.getSecond().size();
            if (length > kLongestGeneratedName)
                throw errors::qualifiedNameTooLong(kLongestGeneratedName);
            total += length;
            if (total > kLongestQualifiedNames)
                throw errors::qualifiedNamesTooLong(kLongestQualifiedNames);
        }
    }
    std::vector<Attribute> entries;
    entries.reserve(t1.schema().entries().size() + t2.schema().entries().size());
    for (const auto& [table, schema] : parts) {
        for (const Attribute& entry : schema->entries()) {
            std::string name = *table;
            name += kQualifier;
            name += entry.getSecond();
            entries.emplace_back(entry.getFirst(), std::move(name));
        }
    }
    return Attributes(std::move(entries));
}

bool shareAnAttribute(const Attributes& a, const Attributes& b) {
    // One hash set of b's entries makes the test linear in both sizes; an empty a or b gives
    // false.
    std::unordered_set<Attribute, AttributeHash> entries(b.entries().begin(), b.entries().end());
    for (const Attribute& entry : a.entries()) {
        if (entries.count(entry) > 0) return true;
    }
    return false;
}

int ResultNames::add(Recipe recipe) {
    recipes.push_back(std::move(recipe));
    // The returned index is the recipe's number, which later calls pass as first or second.
    return static_cast<int>(recipes.size()) - 1;
}

int ResultNames::text(std::string name) {
    const std::size_t length = name.size();
    return add({std::move(name), -1, -1, std::string(), length});
}

int ResultNames::call(std::string head, int first, int second) {
    // The operands' lengths are already stored, so a call's length costs constant time however
    // deeply its operands nest.
    const std::size_t length = callLength(head.size(), this->length(first), this->length(second));
    return add({std::move(head), first, second, std::string(), length});
}

int ResultNames::call(std::string head, int first, std::string tail) {
    const std::size_t length = callLength(head.size(), this->length(first), tail.size());
    return add({std::move(head), first, -1, std::move(tail), length});
}

std::size_t ResultNames::length(int name) const {
    return recipes[static_cast<std::size_t>(name)].length;
}

std::string ResultNames::spell(int name) const {
    if (length(name) > kLongestGeneratedName)
        throw errors::spelledNameTooLong(kLongestGeneratedName);
    std::string out;
    out.reserve(length(name));
    write(name, length(name), out);
    return out;
}

std::string ResultNames::abbreviated(int name, std::size_t limit) const {
    std::string out;
    write(name, limit, out);
    // write stops early only once out has reached limit, so a name no longer than limit comes out
    // whole; a single append can pass limit, hence the resize.
    if (length(name) <= limit) return out;
    out.resize(limit);
    out += "...";
    return out;
}

void ResultNames::write(int name, std::size_t limit, std::string& out) const {
    // Each frame is a recipe and how far it has been written: 0 nothing, 1 up to its first
    // part, 2 up to its second.
    struct Frame {
        int recipe;
        int written;
    };
    // For "join(A, B)", the call's frame writes "join(" at state 0, ", " at 1 and ")" at 2, around
    // the frames pushed for A and B.
    std::vector<Frame> frames{{name, 0}};
    while (!frames.empty() && out.size() < limit) {
        Frame frame = frames.back();
        const Recipe& r = recipes[static_cast<std::size_t>(frame.recipe)];
        if (r.first < 0) {
            out += r.head;
            frames.pop_back();
        } else if (frame.written == 0) {
            out += r.head;
            out += kOpen;
            frames.back().written = 1;
            frames.push_back({r.first, 0});
        } else if (frame.written == 1) {
            out += kSeparator;
            frames.back().written = 2;
            if (r.second >= 0) {
                frames.push_back({r.second, 0});
            } else {
                // A tail stands in for a second recipe and is written at once; the frame still
                // moves to 2, so the next step closes the call.
                out += r.tail;
            }
        } else {
            out += kClose;
            frames.pop_back();
        }
    }
}

}  // namespace relam
