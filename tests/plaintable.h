#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "relam/model/table.h"

// A table as plain values, for reference versions of the operators that are written the slow,
// obvious way: a vector of rows kept a set by linear search.
namespace relam::plain {

// (type, name), as a schema entry of a table.
using Entry = std::pair<std::string, std::string>;
using Values = std::vector<std::string>;

struct PlainTable {
    std::string name;
    std::vector<Entry> schema;
    std::vector<Values> rows;

    // Appends r unless an equal row is already there.
    void add(const Values& r) {
        for (const Values& s : rows) {
            if (s == r) return;
        }
        rows.push_back(r);
    }

    bool has(const Values& r) const {
        for (const Values& s : rows) {
            if (s == r) return true;
        }
        return false;
    }

    bool operator==(const PlainTable& t) const {
        return name == t.name && schema == t.schema && rows == t.rows;
    }
};

// An operator's failure as its three texts; the reference versions throw it.
struct PlainError {
    std::string source;
    std::string function;
    std::string message;

    bool operator==(const PlainError& e) const {
        return source == e.source && function == e.function && message == e.message;
    }
};

// What an operator gives back: a table, or the error that it raised.
struct Outcome {
    bool failed = false;
    PlainTable table;
    PlainError error;

    bool operator==(const Outcome& o) const {
        return failed == o.failed && (failed ? error == o.error : table == o.table);
    }
};

// A value that is not text cannot come from a file, so it shows as this marker.
inline const char* const kNotText = "<not text>";

inline PlainTable plainOf(const Table& t) {
    PlainTable p;
    p.name = t.getName();
    for (const Attribute& a : t.getAttributes().getAttributes())
        p.schema.emplace_back(a.getFirst(), a.getSecond());
    for (int i = 0; i < t.getRowNumber(); ++i) {
        Row r = t.getRow(i);
        Values values;
        for (int c = 0; c < r.getSize(); ++c) {
            Data d = r.getElementAt(c);
            values.push_back(d.isText() ? std::string(d.textValue()) : std::string(kNotText));
        }
        p.rows.push_back(values);
    }
    return p;
}

// kNotText stands for NULL, the one value not a text that a table can hold.
inline Row rowOf(const Values& values) {
    Row r;
    for (const std::string& v : values) r.pushBack(v == kNotText ? Data() : Data(v));
    return r;
}

// The table that the rows build when each is offered to setRow in turn.
inline Table tableOf(const std::string& name, const std::vector<Entry>& schema,
                     const std::vector<Values>& rows) {
    Attributes attributes;
    for (const Entry& e : schema) attributes.push(Attribute(e.first, e.second));
    Table t(name, attributes);
    for (const Values& values : rows) t.setRow(rowOf(values));
    return t;
}

// A readable dump that shows blanks and empty values: every value in brackets.
inline std::string describe(const PlainTable& t) {
    std::ostringstream o;
    o << "  table [" << t.name << "] (";
    for (std::size_t i = 0; i < t.schema.size(); ++i)
        o << (i > 0 ? ", " : "") << "[" << t.schema[i].second << "] " << t.schema[i].first;
    o << ")\n";
    for (const Values& r : t.rows) {
        o << "   ";
        for (const std::string& v : r) o << " [" << v << "]";
        o << "\n";
    }
    return o.str();
}

inline std::string describe(const Outcome& o) {
    if (!o.failed) return describe(o.table);
    return "  error " + o.error.source + " | " + o.error.function + " | " + o.error.message + "\n";
}

// Runs f, which returns a Table or raises Exception, and records what it gave.
template <typename F>
Outcome outcomeOfOperator(F f) {
    Outcome o;
    try {
        o.table = plainOf(f());
    } catch (const Exception& e) {
        o.failed = true;
        o.error = {e.getSource(), e.getFunction(), e.getMessage()};
    }
    return o;
}

// Runs f, which returns a PlainTable or throws PlainError, and records what it gave.
template <typename F>
Outcome outcomeOfReference(F f) {
    Outcome o;
    try {
        o.table = f();
    } catch (const PlainError& e) {
        o.failed = true;
        o.error = e;
    }
    return o;
}

}  // namespace relam::plain
