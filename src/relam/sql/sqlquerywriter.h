#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "evaluationrules.h"
#include "relam/expression/commands.h"
#include "relam/model/table.h"

namespace relam::sql {

// One key of the order that a relation's rows carry from a sort.
struct OrderKey {
    int column;
    bool descending;
};

// A relation of the query: a common table expression whose columns are c0, c1, ..., in the
// order of relam's attributes.
struct Relation {
    std::string name;
    int width = 0;
    std::vector<OrderKey> order;
};

// The query being written: the common table expressions, in the order they are made, and
// the input tables they read. Each operator applied adds at most a few expressions; none is
// ever taken back.
class QueryWriter {
  public:
    // The expressions are named `prefix` and a number from 1, so `prefix` must differ from
    // every input table's name in any letter case. With `tablesInEngine` the input tables are
    // read under their own names, as tables that already live in an engine; otherwise the
    // script stores them itself under names of its own, t1, t2, ..., with columns c0, c1, ...,
    // which every engine keeps apart, whatever relam's names are.
    QueryWriter(std::string prefix, bool tablesInEngine)
        : prefix(std::move(prefix)), tablesInEngine(tablesInEngine) {}

    // The relation of the input table `table`: its rows, repeated rows dropped unless the
    // rules in force make tables bags (evaluationrules.h, read when the writer is made), made
    // once per
    // table name. `table` keeps its rows for the script. Raises errors::sqlTableWithoutAttributes
    // and errors::sqlRepeatedColumn for a schema SQL cannot hold, and what quoteIdentifier
    // raises; for tables in an engine also errors::sqlColumnsAlikeInCase for two attributes of
    // `table`, and errors::sqlTablesAlikeInCase for `table` and an earlier input table, whose
    // names differ only in letter case, which SQLite and DuckDB take for one name.
    Relation input(const Table& table);

    // The relation of `operation` with `parameter`, read for its command, applied to `l` (and,
    // for a binary one, `r`,
    // which is then required). `left` and `right` are relam's operands without rows, named as
    // the evaluation names them; `result` is relam's value of the operator applied to them.
    // The operator must have been evaluated by relam with these operands without error.
    Relation apply(Operation operation, const Parameter& parameter, const Table& left,
                   const Relation& l, const Table* right, const Relation* r, const Table& result);

    // The script: the tables and their rows unless `queryOnly`, then the query of `result`,
    // its columns named by `schema`, ordered by the order `result` carries, ended by ";\n".
    std::string script(const Relation& result, const Attributes& schema, bool queryOnly) const;

  private:
    // A new expression of `width` columns, c0 to c<width - 1>, defined as `select`.
    Relation define(int width, const std::string& select);
    static std::vector<std::string> columnNames(int width);
    // Appends the CREATE TABLE and the INSERTs of `table`, stored as `name`, to `out`.
    static void writeTable(const Table& table, const std::string& name, std::string& out);
    // The name the script stores the `index`-th input table under (from 0).
    static std::string storedName(std::size_t index);
    // The ORDER BY keys of `order` on the columns of the relation aliased `alias`, ordering as
    // relam's sort does.
    static std::string orderBy(const std::string& alias, const std::vector<OrderKey>& order);
    // The largest LIMIT that SQL engines take: a 64-bit signed integer.
    static constexpr std::size_t kLargestSqlLimit = 9223372036854775807u;

    Relation project(const Relation& l, const std::vector<int>& positions);
    Relation computeColumns(const Relation& l, const Table& left, const ProjectionList& list);
    Relation product(const Relation& l, const Relation& r, const std::string& where);
    Relation join(const Relation& l, const Relation& r, const Table& left, const Table& right);
    Relation semiJoin(const Relation& l, const Relation& r, const Table& left, const Table& right);
    Relation antiJoin(const Relation& l, const Relation& r, const Table& left, const Table& right);
    Relation outerJoin(const Relation& l, const Relation& r, const Table& left, const Table& right,
                       bool padLeft, bool padRight);
    // The theta join, then the rows of l without a partner (when `padLeft`), then those of r
    // (when `padRight`), padded with NULL; `result` is relam's join, whose schema the
    // condition names.
    Relation thetaOuterJoin(const Relation& l, const Relation& r, const Table& result,
                            const Parameter& parameter, bool padLeft, bool padRight);
    // The rows of l with a partner in r under the condition, or without one when `without`.
    Relation thetaFilter(const Relation& l, const Relation& r, const Table& left,
                         const Table& right, const Parameter& parameter, bool without);
    Relation divide(const Table& left, const Relation& l, const Table& right, const Relation& r);
    // "SELECT DISTINCT ", or "SELECT " under bags, which keep repeated rows.
    const char* selectRows() const { return bags ? "SELECT " : "SELECT DISTINCT "; }
    // " UNION ", or " UNION ALL " under bags.
    const char* unionWord() const { return bags ? " UNION ALL " : " UNION "; }
    // EXCEPT ALL (`without`) or INTERSECT ALL of l and r, which SQLite lacks: the copies of a
    // row are numbered in each operand (ROW_NUMBER over a partition by every column), and l's
    // copy k is kept when r has (or, for EXCEPT ALL, lacks) a copy k of the row.
    Relation numberedFilter(const Relation& l, const Relation& r, bool without);
    Relation group(const Relation& l, const Table& left, const Grouping& grouping);

    std::string prefix;
    bool tablesInEngine;
    bool bags = evaluationRules().bags;
    std::vector<std::string> definitions;
    std::vector<Table> inputs;
    std::map<std::string, Relation> inputRelations;
};

}  // namespace relam::sql
