#include "relam/expression/qualifiednames.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/resultnames.h"

namespace relam {

namespace {

// An attribute remembers at most this many relations: a chain of natural joins over many
// relations sharing one attribute would otherwise keep them all, at a cost growing with the
// chain's square. A relation past them is not known as the attribute's qualifier.
constexpr std::size_t kMostRelations = 16;

// The name without the qualifier that a product or a stored result put before it.
std::string bareName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return name;
    return name.substr(dot + 1);
}

void addRelations(std::vector<std::string>& into, const std::vector<std::string>& more) {
    for (const std::string& relation : more) {
        if (into.size() >= kMostRelations) return;
        if (std::find(into.begin(), into.end(), relation) == into.end()) into.push_back(relation);
    }
}

// Whether the attributes of the result are those of the operands side by side, each still
// named after its operand: the product and every join that formed one.
bool sideBySide(const Command& command, const Parameter& parameter, const Attributes& left,
                const Attributes* right, const Attributes& result) {
    if (right == nullptr || result.getSize() != left.getSize() + right->getSize()) return false;
    switch (command.operation) {
        case Operation::Product:
        case Operation::ThetaJoin:
            return true;
        case Operation::Join:
            return !parameter.empty() || !shareAnAttribute(left, *right);
        case Operation::LeftJoin:
        case Operation::RightJoin:
        case Operation::FullJoin:
            // With a condition, the theta join padded.
            return !parameter.empty() || !shareAnAttribute(left, *right);
        default:
            return false;
    }
}

// The attributes that a reference names: the result's positions whose origin it matches.
std::vector<int> matches(const std::string& reference, const Origins& origins) {
    std::string relation;
    std::string bare = reference;
    const std::size_t dot = reference.find('.');
    if (dot != std::string::npos) {
        relation = reference.substr(0, dot);
        bare = reference.substr(dot + 1);
    }
    std::vector<int> found;
    for (std::size_t p = 0; p < origins.size(); ++p) {
        const AttributeOrigin& origin = origins[p];
        if (origin.bare != bare) continue;
        if (!relation.empty() && std::find(origin.relations.begin(), origin.relations.end(),
                                           relation) == origin.relations.end())
            continue;
        found.push_back(static_cast<int>(p));
    }
    return found;
}

// Resolves names against one schema, remembering whether any changed.
class Resolver {
  public:
    Resolver(const Attributes& schema, const Origins& origins)
        : schema(schema), index(schema), origins(origins) {}

    // The schema's name for `name`, or `name` itself.
    std::string operator()(const std::string& name) {
        if (name.empty() || index.indexOf(name) >= 0 ||
            origins.size() != static_cast<std::size_t>(schema.getSize()))
            return name;
        const std::vector<int> found = matches(name, origins);
        if (found.empty()) return name;
        if (found.size() > 1) throw errors::ambiguousAttribute(name);
        changed = true;
        return schema.at(found.front()).getSecond();
    }

    bool changed = false;

  private:
    const Attributes& schema;
    NameIndex index;
    const Origins& origins;
};

// `value` with the names of its attributes resolved; `value` itself when none changed.
std::shared_ptr<const ValueExpression> resolvedValue(
    const std::shared_ptr<const ValueExpression>& value, Resolver& resolve) {
    if (!value) return value;
    ValueExpression copy = *value;
    bool changed = false;
    for (ValueExpression::Step& step : copy.program) {
        if (step.op != ValueExpression::Op::Attribute) continue;
        std::string name = resolve(step.text);
        changed = changed || name != step.text;
        step.text = std::move(name);
    }
    return changed ? std::make_shared<const ValueExpression>(std::move(copy)) : value;
}

}  // namespace

Origins originsOfRelation(const Attributes& schema, const std::string& relation) {
    Origins origins;
    origins.reserve(static_cast<std::size_t>(schema.getSize()));
    for (const Attribute& entry : schema.entries())
        origins.push_back({bareName(entry.getSecond()), {relation}});
    return origins;
}

Origins originsOfProduct(const Origins& left, const Origins& right) {
    Origins origins = left;
    origins.insert(origins.end(), right.begin(), right.end());
    return origins;
}

Origins originsOfResult(const Command& command, const Parameter& parameter, const Attributes& left,
                        const Origins& leftOrigins, const Attributes* right,
                        const Origins* rightOrigins, const Attributes& result) {
    if (sideBySide(command, parameter, left, right, result))
        return originsOfProduct(leftOrigins, *rightOrigins);
    const std::size_t width = static_cast<std::size_t>(result.getSize());
    if (command.operation == Operation::Rename && leftOrigins.size() == width) {
        const Renaming* renaming = std::get_if<Renaming>(&parameter.value);
        Origins origins = leftOrigins;
        for (std::size_t p = 0; p < width; ++p) {
            // A renamed attribute is known by its new name; a renamed table is the one
            // relation its attributes come from.
            const std::string& name = result.at(static_cast<int>(p)).getSecond();
            if (name != left.at(static_cast<int>(p)).getSecond()) origins[p].bare = bareName(name);
            if (renaming != nullptr && !renaming->relation.empty())
                origins[p].relations = {renaming->relation};
        }
        return origins;
    }
    // A semi- or anti-join with a condition keeps one operand's attributes, qualified.
    if (!parameter.empty() && right != nullptr) {
        const bool keepsLeft =
            command.operation == Operation::SemiJoin || command.operation == Operation::AntiJoin;
        if (keepsLeft && leftOrigins.size() == width) return leftOrigins;
        if (command.operation == Operation::RightSemiJoin && rightOrigins->size() == width)
            return *rightOrigins;
    }
    // The set operations take the left operand's attributes, as SQL names a union's columns.
    if ((command.operation == Operation::Union || command.operation == Operation::Minus ||
         command.operation == Operation::Cut) &&
        leftOrigins.size() == width)
        return leftOrigins;
    // Every other result keeps some of its operands' attributes under their names and adds
    // new ones (the aggregates); an attribute both operands have (a natural join's) comes from
    // the relations of both.
    const NameIndex leftNames(left);
    std::optional<NameIndex> rightNames;
    if (right != nullptr) rightNames.emplace(*right);
    Origins origins;
    origins.reserve(width);
    for (std::size_t p = 0; p < width; ++p) {
        const std::string& name = result.at(static_cast<int>(p)).getSecond();
        AttributeOrigin origin{bareName(name), {}};
        const int l = leftNames.indexOf(name);
        const int r = rightNames ? rightNames->indexOf(name) : -1;
        if (l >= 0 && static_cast<std::size_t>(l) < leftOrigins.size()) {
            origin.bare = leftOrigins[static_cast<std::size_t>(l)].bare;
            addRelations(origin.relations, leftOrigins[static_cast<std::size_t>(l)].relations);
        }
        if (r >= 0 && static_cast<std::size_t>(r) < rightOrigins->size()) {
            if (l < 0) origin.bare = (*rightOrigins)[static_cast<std::size_t>(r)].bare;
            addRelations(origin.relations, (*rightOrigins)[static_cast<std::size_t>(r)].relations);
        }
        origins.push_back(std::move(origin));
    }
    return origins;
}

bool resolveQualifiedNames(const Parameter& parameter, const Attributes& schema,
                           const Origins& origins, Parameter& resolved) {
    Resolver resolve(schema, origins);
    Parameter copy = parameter;
    // A computed value written as one run that the schema has as a name is that attribute.
    const NameIndex names(schema);
    auto computes = [&names](const std::string& run) {
        return run.empty() || names.indexOf(run) < 0;
    };
    if (auto* condition = std::get_if<ConditionTree>(&copy.value)) {
        for (ConditionTree::Comparison& c : condition->comparisons) {
            // A word that reads as a number is one, as the condition reads it.
            for (ConditionTree::Operand* side : {&c.left, &c.right}) {
                if (side->value && computes(side->run)) {
                    side->value = resolvedValue(side->value, resolve);
                } else if (side->word && !readDecimal(side->text)) {
                    side->text = resolve(side->text);
                }
            }
        }
    } else if (auto* list = std::get_if<ProjectionList>(&copy.value)) {
        for (std::size_t k = 0; k < list->names.size(); ++k) {
            NameItem& item = list->names[k];
            std::shared_ptr<const ValueExpression>* value =
                k < list->values.size() ? &list->values[k] : nullptr;
            if (value != nullptr && *value) {
                *value = resolvedValue(*value, resolve);
            } else {
                item.name = resolve(item.name);
            }
        }
    } else if (auto* grouping = std::get_if<Grouping>(&copy.value)) {
        for (std::string& key : grouping->groupBy) key = resolve(key);
        for (Aggregate& aggregate : grouping->aggregates) {
            if (aggregate.value && computes(aggregate.argument)) {
                aggregate.value = resolvedValue(aggregate.value, resolve);
            } else {
                aggregate.argument = resolve(aggregate.argument);
            }
        }
    } else if (auto* keys = std::get_if<SortKeys>(&copy.value)) {
        for (SortKey& key : keys->keys) key.name = resolve(key.name);
    } else if (auto* renaming = std::get_if<Renaming>(&copy.value)) {
        for (AttributeRename& rename : renaming->attributes) rename.from = resolve(rename.from);
    }
    if (!resolve.changed) return false;
    resolved = std::move(copy);
    return true;
}

}  // namespace relam
