#pragma once

#include <cstddef>

#include "relam/expression/expressionparser.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"

// The basic form of a program: every derived operator rewritten through the basic ones (π, σ,
// ρ, ×, ∪, −), so that a class can watch a join or a division happen step by step. The rewrite
// keeps the answer: attribute names, their order, the rows and their order.
//
//   natural join    ρ[l.x->x, ...](π[l.x, ..., r.y, ...](σ[c](ρ[left](L) × ρ[right](R))))
//                   where c says, for each common attribute, "left.a = right.a or left.a is null
//                   and right.a is null" (a NULL matches a NULL in relam's joins); without a
//                   common attribute the join is the product
//   theta join      σ[θ](L × R)
//   semi-join       π[L's attributes](L ⋈ R)
//   anti-join       L − π[L's attributes](L ⋈ R)
//   intersection    L − (L − R)
//   division        π[A](L) − π[A](π[L's attributes](π[A](L) × R) − L), A = L's own attributes
//   left join       (L ⋈ R) ∪ ((L − π[L's attributes](L ⋈ R)) × NULL-row)
//   right join      (L ⋈ R) ∪ π[the join's attributes]((R − π[R's attributes](L ⋈ R)) × NULL-row)
//   full join       both paddings
//
// The products of the rewrite qualify every attribute with the operands' names, so each operand
// is first renamed "left" or "right" and the attributes renamed back after: the generated names
// are always "left." or "right." and a name of the table, and can meet no name of the user.
// NULL-row is a table that the rewrite makes: one row of NULLs over the attributes that a padded
// row lacks (a SyntaxNode with `generated` set).
//
// A derived operator stays as written where its rewrite could not keep the answer, and the
// operator's own result is then used: operands with repeated attribute names, or a name shared
// with another type, a name that a parameter cannot spell (blanks, commas, arrows, quotes,
// brackets, comparison signs), an outer join or semi-join or anti-join without common
// attributes (their results take qualified names), a product past kLargestBasicProduct rows,
// or a statement that would grow past kLargestBasicStatement nodes (a rewrite copies its
// operands, so nested outer joins grow fast).
namespace relam {

constexpr std::size_t kLargestBasicProduct = 1000000;
constexpr std::size_t kLargestBasicStatement = 20000;

// The keyword of a generated NULL-row table, as the pictures show it.
constexpr const char* kNullRowName = "NULL-row";

// The statement rewritten, given the database it will be evaluated over. The rewrite needs each
// operand's attributes, names and row count, so it evaluates the statement once (its
// assignment is not made); a statement that fails is returned as written, and fails again where
// it is evaluated.
Statement basicStatement(const Statement& statement, Database& database);

// Every statement rewritten in turn: each is evaluated after its rewrite, so that the next one
// sees its assignment, which stays in `database` as evaluateProgram leaves it. The statements
// from the first that fails on are returned as written.
Program basicProgram(const Program& program, Database& database);

}  // namespace relam
