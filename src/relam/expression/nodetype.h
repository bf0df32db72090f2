#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "relam/expression/parameter.h"

#include "relam/model/table.h"

namespace relam {

struct Command;

// The payload of an expression-tree node: an operator, which carries its keyword (`command`)
// and a text argument (`parameter`), or a table, which carries its own copy of a table. A
// default payload is of neither kind.
//
// Invariants: at most one of `t_type` (table) and `s_type` (operator) is true, and these two
// flags alone decide the kind; `table` is owned and never shared with another payload, and it
// is set whenever `t_type` is.
class NodeType {
  public:
    NodeType();
    // An operator payload whose keyword is s, whole and unsplit; the parameter is empty.
    explicit NodeType(std::string s);
    // An operator payload with keyword s and text argument p.
    NodeType(std::string s, std::string p);
    // An operator payload with keyword s and the parameter p, already read; its text is the
    // text argument.
    NodeType(std::string s, std::shared_ptr<const Parameter> p);
    // The same for a command whose row is known, written `s` as the user wrote it (a textbook
    // word or symbol that is no keyword of the table).
    NodeType(std::string s, std::shared_ptr<const Parameter> p, const Command* row)
        : NodeType(std::move(s), std::move(p)) {
        commandRow = row;
    }
    // The row of the command, when the parser gave it; null otherwise (look the keyword up).
    const Command* getRow() const { return s_type ? commandRow : nullptr; }
    // A table payload holding a copy of t.
    explicit NodeType(const Table& t);
    // A deep copy, the same as default construction followed by assignment.
    NodeType(const NodeType& nt);
    // Takes nt's table over; nt is left a payload of neither kind.
    NodeType(NodeType&& nt) noexcept;
    // Makes this payload a deep copy of nt, of nt's kind. The target then always owns a table:
    // nt's table for a table payload, the empty table otherwise.
    NodeType& operator=(const NodeType& nt);
    // Takes nt's content over; nt is left a payload of neither kind.
    NodeType& operator=(NodeType&& nt) noexcept;
    ~NodeType();

    // The keyword of an operator payload; the empty text for the other kinds.
    std::string getCommand() const;
    // The text argument of an operator payload; the empty text for the other kinds.
    std::string getParameter() const;
    // A copy of the table of a table payload; for the other kinds a new empty table (empty
    // name, no attributes, no rows).
    Table getTable() const;
    // The parameter as read by the parser, or null when the payload was given a text (which the
    // evaluator then reads).
    const Parameter* getReadParameter() const { return s_type ? read.get() : nullptr; }
    bool isTable() const { return t_type; }
    bool isOperator() const { return s_type; }
    // Where the program's text writes the node (its keyword or table name), for the reports of
    // its failures; unknown for a node made by no text.
    Position getPlace() const { return place; }
    void setPlace(Position at) { place = at; }

    // Writes the table's name for a table payload, the keyword for an operator payload, and
    // "NULL" otherwise; adds no separator.
    friend std::ostream& operator<<(std::ostream& o, const NodeType& nt);

  private:
    bool t_type;
    bool s_type;
    Table* table;
    std::string command;
    std::string parameter;
    // Shared with the parsed program, which never changes it.
    std::shared_ptr<const Parameter> read;
    const Command* commandRow = nullptr;
    Position place;
};

}  // namespace relam
