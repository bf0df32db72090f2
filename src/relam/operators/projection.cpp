/*
 * Implements the name projections and the projection with computed columns. projectedPositions
 * requires the names to appear in schema order and returns where each one matched. When that order
 * check fails, projectAsListed turns to projectInOrder. readProjectionList parses "expression ->
 * name" items, and computeColumns evaluates them row by row, deciding each new column's type only
 * after every value is known.
 */
#include "relam/operators/projection.h"

#include <algorithm>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/bags.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

// Where the last arrow ("->" or "→") outside quoted texts of `item` starts, if it has one.
std::optional<std::size_t> lastArrow(std::string_view item) {
    std::optional<std::size_t> found;
    bool quoted = false;
    for (std::size_t k = 0; k < item.size(); ++k) {
        // The quote is toggled before the check, so an arrow inside a quoted text is never taken.
        if (item[k] == '\'') quoted = !quoted;
        if (quoted) continue;
        // Each arrow found overwrites `found`, so the last one wins: 'a->b -> c' outputs c.
        if (item.compare(k, 2, "->") == 0 || item.compare(k, 3, "\u2192") == 0) found = k;
    }
    return found;
}

// The names of a projection text: the pieces between its commas, blanks kept. A text ending in
// "," adds no empty name at its end, and the empty text has no names.
std::list<std::string> namesOf(const std::string& text) {
    std::list<std::string> names;
    std::size_t start = 0;
    // The loop stops once no text is left, so 'a,' gives just a, while ',b' gives an empty name
    // and then b.
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

Table projectListed(const Table& t, std::list<std::string> names, std::string text, bool l) {
    if (!names.empty()) {
        // The in-order check alone, so that the error comes from the projection that the
        // order of the names calls for.
        std::vector<Attribute> wanted;
        try {
            projectedPositions(t.schema(), names, wanted);
        } catch (const Exception&) {
            // Names that are out of schema order, unknown or repeated: projectInOrder either
            // projects them in written order or raises its own error.
            return projectInOrder(t, std::move(text), l);
        }
    }
    // The result is named from the original text rather than from the rebuilt name list.
    Table result = pro(t, names, false);
    if (l) result.setName(callName(heads::kProjection, t.getName(), text));
    return result;
}

// Where the list writes the name that a projection of `schema` refuses: the first one the schema
// lacks, or else the first one listed again.
Position faultyNameAt(const Attributes& schema, const ProjectionList& list) {
    NameIndex index(schema);
    for (const NameItem& item : list.names) {
        if (index.indexOf(item.name) < 0) return item.at;
    }
    std::set<std::string_view> seen;
    for (const NameItem& item : list.names) {
        // The insert fails on the second occurrence, so the position returned is that of the
        // repeat.
        if (!seen.insert(item.name).second) return item.at;
    }
    return Position();
}

}  // namespace

bool ProjectionList::computes() const {
    for (const auto& value : values) {
        if (value) return true;
    }
    return false;
}

ProjectionList readProjectionList(std::string_view text, SourceLocator& locator) {
    ProjectionList list;
    std::vector<ListItem> items = listItemsAt(text, true);
    // list.text is built from the trimmed items joined by commas.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) list.text += ',';
        list.text += items[k].text;
    }
    // As namesOf reads the text: a last empty name is no name.
    if (!items.empty() && items.back().text.empty()) items.pop_back();
    for (ListItem& item : items) {
        std::shared_ptr<const ValueExpression> value;
        std::string output;
        // Only items with an arrow outside quotes get an expression; a plain name keeps a null
        // value and an empty output.
        if (std::optional<std::size_t> arrow = lastArrow(item.text)) {
            const std::string_view whole(item.text);
            const std::size_t length = whole.compare(*arrow, 2, "->") == 0 ? 2 : 3;
            output = std::string(trimBlanks(whole.substr(*arrow + length)));
            const std::string& written = item.text;
            auto fail = [&written](const ValueMisfit&) {
                throw errors::invalidExpression(errors::signatures::kProjectInOrder, written);
            };
            // An empty output, or one containing quotes, parentheses or commas, is reported as an
            // invalid expression of the whole item.
            if (output.empty() || output.find_first_of("'(),") != std::string::npos)
                fail({0, {}, ""});
            value = std::make_shared<const ValueExpression>(
                readValueExpression(whole.substr(0, *arrow), fail, [&written] {
                    throw errors::expressionTooDeep(errors::signatures::kProjectInOrder, written,
                                                    kDeepestValue);
                }));
        }
        // The whole item is kept as its name, arrow included; computeColumns first tries it as an
        // attribute name.
        list.names.push_back({std::move(item.text), locator.at(item.offset)});
        list.values.push_back(std::move(value));
        list.outputs.push_back(std::move(output));
    }
    return list;
}

Table computeColumns(const Table& t, const ProjectionList& list, bool l) {
    const NameIndex names(t.schema());
    auto positionOf = [&names](const std::string& name) {
        return attributePosition(names, name, errors::signatures::kProjectInOrder);
    };
    const std::size_t width = list.names.size();
    std::vector<int> positions(width, -1);
    std::vector<std::optional<BoundValue>> values(width);
    std::vector<std::string> outputs(width);
    for (std::size_t k = 0; k < width; ++k) {
        const std::string& written = list.names[k].name;
        // An item without an expression, or one whose whole text names an attribute, copies that
        // column.
        if (!list.values[k] || names.indexOf(written) >= 0) {
            positions[k] = positionOf(written);
            outputs[k] = written;
        } else if (list.values[k]->isPlain() &&
                   list.values[k]->program.front().op == ValueExpression::Op::Attribute) {
            // A renamed attribute keeps its type.
            positions[k] = positionOf(list.values[k]->program.front().text);
            outputs[k] = list.outputs[k];
        } else {
            // Otherwise the expression is bound, with positionOf resolving its attribute names.
            values[k].emplace(*list.values[k], positionOf);
            outputs[k] = list.outputs[k];
        }
    }
    // Sorting a copy puts equal outputs side by side: a, b, a sorts to a, a, b and raises for a.
    std::vector<std::string> sorted = outputs;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        if (sorted[k] == sorted[k - 1]) throw errors::duplicateOutputName(sorted[k]);
    }
    // Every value first, as the types of the computed columns depend on them all.
    const int rows = t.getRowNumber();
    std::vector<Data> cells;
    // Rows are stored one after another, width cells each, so row i starts at i * width.
    cells.reserve(width * static_cast<std::size_t>(rows));
    std::vector<bool> wholeNumbers(width, true);
    // Text operations make texts, even of digits; arithmetic makes numbers unless NULL.
    std::vector<bool> numbers(width, true);
    for (std::size_t k = 0; k < width; ++k) {
        if (values[k] && !list.values[k]->givesNumber()) numbers[k] = false;
    }
    std::string computed;
    for (int i = 0; i < rows; ++i) {
        const Data* row = t.rowValues(i);
        for (std::size_t k = 0; k < width; ++k) {
            if (positions[k] >= 0) {
                cells.push_back(row[positions[k]]);
                continue;
            }
            // A failed compute gives NULL, which changes neither type flag.
            if (!values[k]->compute(row, computed)) {
                cells.emplace_back();
                continue;
            }
            // Unreadable text makes the column a string; a fraction or a "." in the text, as in
            // 2.50, makes it real rather than int.
            std::optional<Decimal> d = readDecimal(computed);
            if (!d) numbers[k] = false;
            if (!d || !d->fraction.empty() || computed.find('.') != std::string::npos)
                wholeNumbers[k] = false;
            cells.emplace_back(computed);
        }
    }
    std::vector<Attribute> entries;
    for (std::size_t k = 0; k < width; ++k) {
        // A computed numeric column whose values are all NULL keeps both flags and becomes int.
        std::string type = positions[k] >= 0 ? t.schema().at(positions[k]).getFirst()
                           : !numbers[k]     ? "string"
                           : wholeNumbers[k] ? "int"
                                             : "real";
        entries.emplace_back(std::move(type), outputs[k]);
    }
    Table result(l ? callName(heads::kProjection, t.getName(), list.text) : t.getName(),
                 Attributes(std::move(entries)));
    // Bags keep every row's copy, as SELECT without DISTINCT does.
    const bool keepsAll = keepsRepeats();
    for (int i = 0; i < rows; ++i) {
        const Data* row = cells.data() + static_cast<std::size_t>(i) * width;
        if (keepsAll) {
            result.addDistinctRow(row);
        } else {
            result.addRow(row);
        }
    }
    return result;
}

std::vector<int> projectedPositions(const Attributes& schema, const std::list<std::string>& names,
                                    std::vector<Attribute>& wanted) {
    NameIndex first(schema);
    wanted.clear();
    wanted.reserve(names.size());
    for (const std::string& name : names) {
        int at = first.indexOf(name);
        // Each name takes the type of its first occurrence; an unknown name gets an empty type and
        // can match no entry, so the projection is refused.
        wanted.emplace_back(at < 0 ? std::string() : schema.at(at).getFirst(), name);
    }
    // The inclusion walk of Attributes::operator<=, remembering where each entry matched.
    std::vector<int> positions;
    positions.reserve(wanted.size());
    if (wanted.size() <= schema.entries().size()) {
        // The schema is walked once: for schema a, b, c, the names c, a match c at 2 and then
        // never find a, so they are refused.
        for (int p = 0; p < schema.getSize() && positions.size() < wanted.size(); ++p) {
            if (schema.at(p) == wanted[positions.size()]) positions.push_back(p);
        }
    }
    if (wanted.empty() || positions.size() < wanted.size()) throw errors::projectionRefused();
    return positions;
}

Table pro(const Table& t, std::list<std::string>& names, bool l) {
    const Attributes& schema = t.schema();
    std::vector<Attribute> wanted;
    // Values are read from where each entry matched, which keeps repeated names apart.
    std::vector<int> positions = projectedPositions(schema, names, wanted);

    std::string name = l ? callName(heads::kProjection, t.getName(), nameList(names)) : t.getName();
    return columnsAt(t, positions, std::move(name), Attributes(std::move(wanted)));
}

// Unlike projectAsListed, names out of schema order are refused here rather than projected in
// written order.
Table projection(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    Table result = pro(t, names, false);
    if (l) result.setName(callName(heads::kProjection, t.getName(), parameter));
    return result;
}

Table projectAsListed(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    return projectListed(t, std::move(names), std::move(parameter), l);
}

Table projectAsListed(const Table& t, const ProjectionList& list, bool l) {
    // A single computed item sends the whole list to computeColumns.
    if (list.computes()) return computeColumns(t, list, l);
    std::list<std::string> names;
    for (const NameItem& item : list.names) names.push_back(item.name);
    try {
        return projectListed(t, std::move(names), list.text, l);
    } catch (const Exception& e) {
        // The error is placed at the first unknown name, or failing that at the first repeat, as
        // written in the program.
        const Position at = faultyNameAt(t.schema(), list);
        throw e.placedAt(at.line, at.column);
    }
}

Table rename(const Table& t, std::string parameter, bool) {
    Table result = t;
    result.setName(std::move(parameter));
    return result;
}

}  // namespace relam
