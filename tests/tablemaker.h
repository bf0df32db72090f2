#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationrules.h"
#include "exception.h"
#include "relam/model/table.h"

// Small helpers for building tables in tests and reading them back as plain values.
namespace relam::test {

using Rows = std::vector<std::vector<std::string>>;

// A table named `name` whose schema entries are written as the files show them, name then
// type ("a int"), holding the rows given (equal rows are dropped as by any table).
inline Table makeTable(const std::string& name, const std::vector<std::string>& entries,
                       const Rows& rows = {}) {
    Attributes schema;
    for (const std::string& entry : entries) {
        std::size_t blank = entry.rfind(' ');
        schema.push(Attribute(entry.substr(blank + 1), entry.substr(0, blank)));
    }
    Table t(name, schema);
    for (const auto& values : rows) {
        std::vector<Data> data;
        for (const std::string& v : values) data.emplace_back(v);
        t.setRow(Row(data));
    }
    return t;
}

// makeTable's table holding every row given, repeats included, as tables that are bags
// (EvaluationRules::bags) are read.
inline Table makeBag(const std::string& name, const std::vector<std::string>& entries,
                     const Rows& rows) {
    EvaluationRules rules = evaluationRules();
    rules.bags = true;
    ScopedEvaluationRules bags(rules);
    Table::Loader loader(name, makeTable(name, entries).schema());
    for (const auto& values : rows) {
        std::vector<Data> data;
        for (const std::string& v : values) data.emplace_back(v);
        loader.append(data);
    }
    return loader.finish();
}

// The schema as the files show it: "(a int, b string)".
inline std::string schemaOf(const Table& t) {
    std::ostringstream o;
    o << t.schema();
    return o.str();
}

inline Rows rowsOf(const Table& t) {
    Rows rows;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        std::vector<std::string> values;
        for (int c = 0; c < t.getColumnNumber(); ++c)
            values.emplace_back(t.rowValues(i)[c].textValue());
        rows.push_back(values);
    }
    return rows;
}

// The error that `f` raises; fails the test when it raises none.
template <typename F>
Exception raised(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "expected an Exception, none was raised";
    return Exception("", "", "");
}

inline void expectError(const Exception& e, const std::string& source, const std::string& function,
                        const std::string& message, const std::string& label = "") {
    EXPECT_EQ(e.getSource(), source) << label;
    EXPECT_EQ(e.getFunction(), function) << label;
    EXPECT_EQ(e.getMessage(), message) << label;
}

// The same for the Exception that `call` raises; a failure when it raises none.
template <typename F>
void expectRaises(F call, const std::string& source, const std::string& function,
                  const std::string& message) {
    expectError(raised(call), source, function, message);
}

// A row of text values.
inline Row makeRow(std::initializer_list<const char*> values) {
    Row r;
    for (const char* v : values) r.pushBack(Data(v));
    return r;
}

// `text` with its line ends written as \n and \r, for naming an input in a failure message.
inline std::string show(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace relam::test
