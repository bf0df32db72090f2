#pragma once

#include <string>
#include <vector>

#include "relam/expression/commands.h"
#include "relam/model/attributes.h"

// Qualified names as textbooks use them: "R.a" names the attribute a of an operand that came
// from relation R (a table of the database, a name assigned, or a range variable "ρ R"),
// wherever a parameter names attributes, not only after a product, whose results are named
// "R.a" themselves.
//
// The relation names travel beside an evaluation's tables, never inside them: a table's
// attribute names, and so every result of relam, stay as the operators make them. A parameter
// that names an attribute its operand's schema lacks has that name resolved here before the
// operator reads it:
//   - "R.a" is the one attribute called a (unqualified) that came from R;
//   - a plain "a" is the one attribute called a, however the schema qualifies it
//     ("courses.credits" when it is the only credits).
// A name the schema has, as written, is never resolved. Two attributes that both match are
// ambiguous, reported as the condition reports a name the schema repeats; none leaves the name
// to the operator's own report.
namespace relam {

// Where one attribute of a table came from.
struct AttributeOrigin {
    std::string bare;                    // its name without a qualifier
    std::vector<std::string> relations;  // the relations it is an attribute of
};
using Origins = std::vector<AttributeOrigin>;

// The origins of a table of the database or an assigned name: each attribute of `relation`.
Origins originsOfRelation(const Attributes& schema, const std::string& relation);

// The origins of an operator's result, from its operands'. `right` and `rightOrigins` are null
// for a one-operand command.
Origins originsOfResult(const Command& command, const Parameter& parameter, const Attributes& left,
                        const Origins& leftOrigins, const Attributes* right,
                        const Origins* rightOrigins, const Attributes& result);

// The schema and origins that a θ-join's condition names: the product's, `qualified` being
// the product's schema.
Origins originsOfProduct(const Origins& left, const Origins& right);

// Resolves the names of `parameter` that `schema` lacks, as described above. Returns false,
// leaving `resolved` alone, when every name is one of the schema's (or none resolves);
// otherwise stores in `resolved` the parameter with each resolved name replaced by the
// schema's, its text (which names the result) as written. Raises the ambiguity report.
bool resolveQualifiedNames(const Parameter& parameter, const Attributes& schema,
                           const Origins& origins, Parameter& resolved);

}  // namespace relam
