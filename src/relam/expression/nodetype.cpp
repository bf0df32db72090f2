/*
 * Implements the node payload, which owns a heap table through a raw pointer and takes its kind
 * only from the two flags. A copy goes through getTable, so the target owns its own table, an
 * empty one for non-table kinds. A move hands the pointer over and resets the source, so only one
 * destructor frees the table. The accessors and the stream operator check the flags before reading
 * any field.
 */
#include "relam/expression/nodetype.h"

#include <utility>

namespace relam {

namespace {

// The table handed out for payloads that are not tables. getTable also copies it into an operator
// or default payload whenever one is copied.
Table emptyTable() {
    return Table("", Attributes());
}

}  // namespace

NodeType::NodeType() : t_type(false), s_type(false), table(nullptr) {}

NodeType::NodeType(std::string s)
    : t_type(false), s_type(true), table(nullptr), command(std::move(s)) {}

NodeType::NodeType(std::string s, std::string p)
    : t_type(false), s_type(true), table(nullptr), command(std::move(s)), parameter(std::move(p)) {}

NodeType::NodeType(std::string s, std::shared_ptr<const Parameter> p)
    : t_type(false),
      s_type(true),
      table(nullptr),
      command(std::move(s)),
      parameter(p != nullptr ? p->text : std::string()),
      read(std::move(p)) {}

NodeType::NodeType(const Table& t) : t_type(true), s_type(false), table(new Table(t)) {}

NodeType::NodeType(const NodeType& nt) : NodeType() {
    *this = nt;
}

NodeType::NodeType(NodeType&& nt) noexcept
    : t_type(nt.t_type),
      s_type(nt.s_type),
      table(nt.table),
      command(std::move(nt.command)),
      parameter(std::move(nt.parameter)),
      read(std::move(nt.read)),
      commandRow(nt.commandRow),
      place(nt.place) {
    // Clearing the source's pointer keeps its destructor from freeing the table this payload now
    // owns.
    nt.t_type = false;
    nt.s_type = false;
    nt.table = nullptr;
    nt.command.clear();
    nt.parameter.clear();
}

NodeType& NodeType::operator=(const NodeType& nt) {
    if (this == &nt) return *this;
    // Built before anything changes, so a failed copy leaves this payload as it was.
    Table* copy = new Table(nt.getTable());
    t_type = nt.t_type;
    s_type = nt.s_type;
    // The old table is freed only once the new copy exists.
    delete table;
    table = copy;
    command = nt.command;
    parameter = nt.parameter;
    read = nt.read;
    commandRow = nt.commandRow;
    place = nt.place;
    return *this;
}

NodeType& NodeType::operator=(NodeType&& nt) noexcept {
    if (this == &nt) return *this;
    // The self-check above keeps this from freeing the table that is about to be taken.
    delete table;
    t_type = std::exchange(nt.t_type, false);
    s_type = std::exchange(nt.s_type, false);
    table = std::exchange(nt.table, nullptr);
    command = std::move(nt.command);
    parameter = std::move(nt.parameter);
    read = std::move(nt.read);
    commandRow = nt.commandRow;
    place = nt.place;
    // A moved-from string is valid but unspecified, so both strings are cleared to leave nt empty.
    nt.command.clear();
    nt.parameter.clear();
    return *this;
}

NodeType::~NodeType() {
    delete table;
}

std::string NodeType::getCommand() const {
    return s_type ? command : std::string();
}

std::string NodeType::getParameter() const {
    return s_type ? parameter : std::string();
}

Table NodeType::getTable() const {
    if (t_type) return *table;
    return emptyTable();
}

std::ostream& operator<<(std::ostream& o, const NodeType& nt) {
    if (nt.t_type) return o << nt.table->getName();
    if (nt.s_type) return o << nt.command;
    return o << "NULL";
}

}  // namespace relam
