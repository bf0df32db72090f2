#include "relam/operators/grouping.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/operators/decimalsum.h"
#include "relam/operators/keyindex.h"
#include "relam/operators/nullvalue.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

const std::pair<const char*, Aggregate::Kind> kAggregateNames[] = {
    {"count", Aggregate::Kind::Count}, {"sum", Aggregate::Kind::Sum}, {"avg", Aggregate::Kind::Avg},
    {"min", Aggregate::Kind::Min},     {"max", Aggregate::Kind::Max},
};

// The text before and after the first arrow of `item` ("->" or "→"); nothing when it has none.
std::optional<std::pair<std::string_view, std::string_view>> splitAtArrow(std::string_view item) {
    for (std::string_view arrow : {std::string_view("->"), std::string_view("\u2192")}) {
        std::size_t at = item.find(arrow);
        if (at != std::string_view::npos)
            return std::make_pair(item.substr(0, at), item.substr(at + arrow.size()));
    }
    return std::nullopt;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

Aggregate readAggregate(const std::string& item) {
    auto parts = splitAtArrow(item);
    std::string_view call = parts ? trimBlanks(parts->first) : std::string_view(item);
    std::size_t open = call.find('(');
    // A name never holds a ';' or a second arrow: a group parameter has one ';', and "x -> a; y"
    // or "x -> a -> b" is a slip that would otherwise name the attribute "a; y".
    if (!parts || open == std::string_view::npos || call.back() != ')' ||
        trimBlanks(parts->second).empty() || parts->second.find(';') != std::string_view::npos ||
        splitAtArrow(parts->second))
        throw errors::invalidAggregate(item);
    Aggregate aggregate;
    std::string_view function = trimBlanks(call.substr(0, open));
    aggregate.argument = std::string(trimBlanks(call.substr(open + 1, call.size() - open - 2)));
    aggregate.name = std::string(trimBlanks(parts->second));
    aggregate.written = std::string(call);
    bool known = false;
    for (const auto& [word, kind] : kAggregateNames) {
        if (function == word) {
            aggregate.kind = kind;
            known = true;
        }
    }
    if (!known) throw errors::unknownAggregate(std::string(function));
    std::string_view argument = aggregate.argument;
    if (argument.size() > 9 && isBlank(argument[8]) &&
        lowerAscii(argument.substr(0, 8)) == "distinct") {
        if (aggregate.kind != Aggregate::Kind::Count) throw errors::invalidAggregate(item);
        aggregate.distinct = true;
        aggregate.argument = std::string(trimBlanks(argument.substr(9)));
    }
    if (aggregate.argument == "*") {
        if (aggregate.distinct) throw errors::invalidAggregate(item);
        if (aggregate.kind != Aggregate::Kind::Count)
            throw errors::onlyCountTakesStar(aggregate.written);
        aggregate.kind = Aggregate::Kind::CountRows;
        aggregate.argument.clear();
    } else if (aggregate.argument.empty()) {
        throw errors::aggregateWithoutAttribute(aggregate.written);
    } else {
        // A value expression, unless it is a lone name; one that does not read stays a name,
        // which the grouping then reports as unknown.
        struct NotAValue {};
        try {
            ValueExpression value = readValueExpression(
                aggregate.argument, [](const ValueMisfit&) { throw NotAValue(); },
                [&item] {
                    throw errors::expressionTooDeep(errors::signatures::kGroup, item,
                                                    kDeepestValue);
                });
            if (!value.isPlain())
                aggregate.value = std::make_shared<const ValueExpression>(std::move(value));
        } catch (const NotAValue&) {
        }
    }
    return aggregate;
}

// The values of one aggregate, one slot per group, gathered row by row.
class Accumulator {
  public:
    virtual ~Accumulator() = default;
    // Takes the value `v`, which is row `row`'s, into group `g`.
    virtual void add(int g, const Data& v, int row) = 0;
    virtual Data result(int g) const = 0;
    // The type of the result's attribute, known once every row is in.
    virtual std::string type() const = 0;
    // Once every row is in: warns where the values were compared as texts, not as numbers.
    virtual void warnOfTextOrdering() const {}
};

class CountAccumulator : public Accumulator {
  public:
    CountAccumulator(int groups, bool countsNull)
        : counts(static_cast<std::size_t>(groups), 0), countsNull(countsNull) {}
    void add(int g, const Data& v, int) override {
        if (countsNull || !isNull(v)) ++counts[static_cast<std::size_t>(g)];
    }
    Data result(int g) const override {
        return Data(std::to_string(counts[static_cast<std::size_t>(g)]));
    }
    std::string type() const override { return "int"; }

  private:
    std::vector<std::int64_t> counts;
    bool countsNull;
};

// The number of distinct values of each group that are not NULL. Kept in ordered sets, so that
// no choice of values can make it slow.
class DistinctCountAccumulator : public Accumulator {
  public:
    explicit DistinctCountAccumulator(int groups) : seen(static_cast<std::size_t>(groups)) {}
    void add(int g, const Data& v, int) override {
        if (!isNull(v)) seen[static_cast<std::size_t>(g)].emplace(v.textValue());
    }
    Data result(int g) const override {
        return Data(std::to_string(seen[static_cast<std::size_t>(g)].size()));
    }
    std::string type() const override { return "int"; }

  private:
    std::vector<std::set<std::string>> seen;
};

class SumAccumulator : public Accumulator {
  public:
    SumAccumulator(int groups, bool mean, const Aggregate& aggregate)
        : sums(static_cast<std::size_t>(groups)),
          counts(static_cast<std::size_t>(groups), 0),
          mean(mean),
          written(aggregate.written) {}
    void add(int g, const Data& v, int) override {
        if (isNull(v)) return;
        std::string_view text = v.textValue();
        // Nearly every value is a short whole number, which the sum takes without a Decimal.
        std::int64_t whole;
        if (v.isText() && readWholeNumber(text, whole) &&
            sums[static_cast<std::size_t>(g)].addWhole(whole)) {
            ++counts[static_cast<std::size_t>(g)];
            return;
        }
        std::optional<Decimal> d = v.isText() ? readDecimal(text) : std::nullopt;
        if (!d) {
            std::string shown;
            v.appendTo(shown);
            throw errors::notANumber(written, shown);
        }
        if (allIntegers && text.find('.') != std::string_view::npos) allIntegers = false;
        sums[static_cast<std::size_t>(g)].add(*d);
        ++counts[static_cast<std::size_t>(g)];
    }
    Data result(int g) const override {
        std::size_t at = static_cast<std::size_t>(g);
        if (counts[at] == 0) return Data();
        return Data(mean ? sums[at].meanText(counts[at]) : sums[at].text());
    }
    std::string type() const override { return mean || !allIntegers ? "real" : "int"; }

  private:
    std::vector<DecimalSum> sums;
    std::vector<std::int64_t> counts;
    bool mean;
    std::string written;
    bool allIntegers = true;
};

// The start of the names of the columns that withComputedColumns adds: no name of the input
// can clash with them.
const char* const kComputedColumn = "\x01";

// The least (or greatest) value of each group, as numbers while every value of the group is
// one, as bytes from the first that is not. Both candidates are kept, so that a group learning
// late that it holds a text need not look at its rows again. Candidates are rows of the
// table, whose values stay in place while the grouping runs.
//
// A column that mixes numbers and texts warns, since a group that holds both compares them as
// texts. The rows of its first number and its first text are noted as the values are read as
// numbers anyway; a group that holds a text reads no more numbers, so only while no number is
// known and warnings are wanted does it read its values for one.
class ExtremeAccumulator : public Accumulator {
  public:
    ExtremeAccumulator(int groups, bool greatest, const Table& t, int position,
                       const Aggregate& aggregate)
        : groups(static_cast<std::size_t>(groups)),
          greatest(greatest),
          table(t),
          position(position),
          attributeType(t.schema().at(position).getFirst()),
          written(aggregate.written),
          argument(aggregate.argument),
          watching(errors::warningsWanted()) {}
    void add(int g, const Data& v, int row) override {
        if (isNull(v)) return;
        Group& group = groups[static_cast<std::size_t>(g)];
        std::string_view text = v.textValue();
        std::int64_t whole;
        if (!group.allNumbers) {
            if (watching && firstNumberRow < 0 && v.isText() && readDecimal(text))
                firstNumberRow = row;
        } else if (v.isText() && readWholeNumber(text, whole)) {
            // The common case: compared as machine integers while the candidate is one too.
            if (firstNumberRow < 0) firstNumberRow = row;
            int order = group.numberRow < 0 ? 1
                        : group.wholeKnown
                            ? (whole < group.whole ? -1 : (whole > group.whole ? 1 : 0))
                            : compareDecimals(*readDecimal(text), numberOf(group));
            if (group.numberRow < 0 || better(order)) {
                group.numberRow = row;
                group.whole = whole;
                group.wholeKnown = true;
            }
        } else if (std::optional<Decimal> d = v.isText() ? readDecimal(text) : std::nullopt) {
            if (firstNumberRow < 0) firstNumberRow = row;
            if (group.numberRow < 0 || better(compareDecimals(*d, numberOf(group)))) {
                group.numberRow = row;
                group.wholeKnown = false;
            }
        } else {
            group.allNumbers = false;
            if (firstTextRow < 0) firstTextRow = row;
        }
        if (group.bytesRow < 0 || better(text.compare(group.bytes.textValue()))) {
            group.bytesRow = row;
            group.bytes = v;
        }
    }
    Data result(int g) const override {
        const Group& group = groups[static_cast<std::size_t>(g)];
        int row = group.allNumbers ? group.numberRow : group.bytesRow;
        return row < 0 ? Data() : table.rowValues(row)[position];
    }
    std::string type() const override { return attributeType; }
    void warnOfTextOrdering() const override {
        if (firstTextRow < 0 || firstNumberRow < 0) return;
        // A computed value's column has a name of its own; the person wrote the value.
        const std::string& column = table.schema().at(position).getSecond();
        const std::string& name = column.rfind(kComputedColumn, 0) == 0 ? argument : column;
        errors::warnComparedAsText(
            written, {table.rowValues(firstTextRow)[position].textValue(), name, firstTextRow + 1},
            {table.rowValues(firstNumberRow)[position].textValue(), name, firstNumberRow + 1});
    }

  private:
    struct Group {
        bool allNumbers = true;
        // Whether `whole` holds the value of numberRow; else it is read again from the row.
        bool wholeKnown = false;
        int numberRow = -1;
        int bytesRow = -1;
        std::int64_t whole = 0;
        // A copy of the value of bytesRow, which every row of the group is compared with: a
        // short text is held in the copy, so the comparison reads no row of the table, which
        // for a large table would be a wait for memory at every row.
        Data bytes;
    };
    // The number of the group's candidate, read in place from its row, which stays where it is
    // while the grouping runs.
    Decimal numberOf(const Group& group) const {
        return *readDecimal(table.rowValues(group.numberRow)[position].textValue());
    }
    // Whether a value that compares `order` to the candidate replaces it: only a strictly
    // better one does, so ties keep the value met first.
    bool better(int order) const { return greatest ? order > 0 : order < 0; }

    std::vector<Group> groups;
    bool greatest;
    const Table& table;
    int position;
    std::string attributeType;
    std::string written;
    std::string argument;
    bool watching;
    int firstTextRow = -1;
    int firstNumberRow = -1;
};

// `t` with a column for each of `values` after its own, computed on its rows (NULL where a
// value cannot be), typed "int", "real" or "string" as its values are.
Table withComputedColumns(const Table& t, const std::vector<BoundValue>& values) {
    const std::size_t width = static_cast<std::size_t>(t.getColumnNumber());
    const int rows = t.getRowNumber();
    std::vector<Data> cells;
    cells.reserve((width + values.size()) * static_cast<std::size_t>(rows));
    std::vector<bool> numbers(values.size(), true);
    std::vector<bool> wholeNumbers(values.size(), true);
    std::string computed;
    for (int i = 0; i < rows; ++i) {
        const Data* row = t.rowValues(i);
        cells.insert(cells.end(), row, row + width);
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (!values[k].compute(row, computed)) {
                cells.emplace_back();
                continue;
            }
            std::optional<Decimal> d = readDecimal(computed);
            if (!d) numbers[k] = false;
            if (!d || computed.find('.') != std::string::npos) wholeNumbers[k] = false;
            cells.emplace_back(computed);
        }
    }
    std::vector<Attribute> entries = t.schema().entries();
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Named by position: no name of the input can clash with these.
        entries.emplace_back(!numbers[k]       ? "string"
                             : wholeNumbers[k] ? "int"
                                               : "real",
                             kComputedColumn + std::to_string(k));
    }
    Table extended(t.getName(), Attributes(std::move(entries)));
    extended.reserveRows(rows);
    const std::size_t wide = width + values.size();
    // The input's rows differ, so these do.
    for (int i = 0; i < rows; ++i)
        extended.addDistinctRow(cells.data() + static_cast<std::size_t>(i) * wide);
    return extended;
}

}  // namespace

Grouping readGrouping(const std::string& parameter) {
    SourceLocator locator(parameter);
    return readGrouping(parameter, locator);
}

Grouping readGrouping(const std::string& parameter, SourceLocator& locator) {
    std::size_t semicolon = parameter.find(';');
    if (semicolon == std::string::npos) throw errors::groupingWithoutSemicolon(parameter);
    Grouping grouping;
    grouping.text = parameter;
    std::string_view text(parameter);
    for (ListItem& item : listItemsAt(text.substr(0, semicolon))) {
        grouping.groupBy.push_back(std::move(item.text));
        grouping.groupByAt.push_back(locator.at(item.offset));
    }
    for (const ListItem& item : listItemsAt(text.substr(semicolon + 1), true)) {
        if (item.text.empty()) throw errors::emptyAggregate(parameter);
        grouping.aggregates.push_back(readAggregate(item.text));
        grouping.aggregates.back().at = locator.at(semicolon + 1 + item.offset);
    }
    if (grouping.groupBy.empty() && grouping.aggregates.empty())
        throw errors::nothingToGroup(parameter);
    std::unordered_set<std::string> names;
    for (const std::string& name : grouping.groupBy) {
        if (name.empty()) throw errors::emptyGroupingAttribute(parameter);
        if (!names.insert(name).second) throw errors::duplicateOutputName(name);
    }
    for (const Aggregate& a : grouping.aggregates) {
        if (!names.insert(a.name).second) throw errors::duplicateOutputName(a.name);
    }
    return grouping;
}

Table group(const Table& t, std::string parameter, bool l) {
    return group(t, readGrouping(parameter), l);
}

Table group(const Table& input, const Grouping& grouping, bool l) {
    const std::string& parameter = grouping.text;
    NameIndex names(input.schema());
    std::vector<int> keyPositions;
    std::vector<Attribute> entries;
    for (std::size_t k = 0; k < grouping.groupBy.size(); ++k) {
        const std::string& name = grouping.groupBy[k];
        const Position written = k < grouping.groupByAt.size() ? grouping.groupByAt[k] : Position();
        keyPositions.push_back(attributePosition(names, name, errors::signatures::kGroup, written));
        entries.push_back(input.schema().at(keyPositions.back()));
    }
    std::vector<int> argumentPositions;
    std::vector<BoundValue> computed;
    for (const Aggregate& a : grouping.aggregates) {
        auto positionOf = [&names, &a](const std::string& name) {
            return attributePosition(names, name, errors::signatures::kGroup, a.at);
        };
        if (a.value && names.indexOf(a.argument) < 0) {
            computed.emplace_back(*a.value, positionOf);
            argumentPositions.push_back(input.getColumnNumber() +
                                        static_cast<int>(computed.size()) - 1);
            continue;
        }
        argumentPositions.push_back(a.argument.empty() ? -1 : positionOf(a.argument));
    }
    // Aggregates of computed values read them as columns after the input's.
    std::optional<Table> extended;
    if (!computed.empty()) extended.emplace(withComputedColumns(input, computed));
    const Table& t = extended ? *extended : input;

    // Without grouping attributes every row, and no row at all, makes the one group 0.
    std::optional<KeyIndex> index;
    if (!keyPositions.empty()) index.emplace(t, keyPositions);
    int groups = index ? index->keyCount() : 1;

    std::vector<std::unique_ptr<Accumulator>> accumulators;
    for (std::size_t a = 0; a < grouping.aggregates.size(); ++a) {
        const Aggregate& aggregate = grouping.aggregates[a];
        switch (aggregate.kind) {
            case Aggregate::Kind::CountRows:
            case Aggregate::Kind::Count:
                if (aggregate.distinct) {
                    accumulators.push_back(std::make_unique<DistinctCountAccumulator>(groups));
                    break;
                }
                accumulators.push_back(std::make_unique<CountAccumulator>(
                    groups, aggregate.kind == Aggregate::Kind::CountRows));
                break;
            case Aggregate::Kind::Sum:
            case Aggregate::Kind::Avg:
                accumulators.push_back(std::make_unique<SumAccumulator>(
                    groups, aggregate.kind == Aggregate::Kind::Avg, aggregate));
                break;
            case Aggregate::Kind::Min:
            case Aggregate::Kind::Max:
                accumulators.push_back(std::make_unique<ExtremeAccumulator>(
                    groups, aggregate.kind == Aggregate::Kind::Max, t, argumentPositions[a],
                    aggregate));
                break;
        }
    }
    const Data none;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        int g = index ? index->keyOfRow(i) : 0;
        const Data* values = t.rowValues(i);
        for (std::size_t a = 0; a < accumulators.size(); ++a) {
            int p = argumentPositions[a];
            accumulators[a]->add(g, p < 0 ? none : values[p], i);
        }
    }
    for (const auto& accumulator : accumulators) accumulator->warnOfTextOrdering();

    for (std::size_t a = 0; a < grouping.aggregates.size(); ++a)
        entries.emplace_back(accumulators[a]->type(), grouping.aggregates[a].name);
    Table result(l ? callName(heads::kGroup, t.getName(), parameter) : t.getName(),
                 Attributes(std::move(entries)));
    result.reserveRows(groups);
    std::vector<Data> row(keyPositions.size() + accumulators.size());
    for (int g = 0; g < groups; ++g) {
        if (index) {
            const Data* first = t.rowValues(index->firstRow(g));
            for (std::size_t c = 0; c < keyPositions.size(); ++c) row[c] = first[keyPositions[c]];
        }
        for (std::size_t a = 0; a < accumulators.size(); ++a)
            row[keyPositions.size() + a] = accumulators[a]->result(g);
        // Groups differ in their grouping values, so their rows differ.
        result.addDistinctRow(row.data());
    }
    return result;
}

}  // namespace relam
