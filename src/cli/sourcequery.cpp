/*
 * Builds the SQL query for a program and can run it on a Postgres server. inputTablesOf finds the
 * names a program reads before assigning them. sourceQuery translates the program to a bare query,
 * then puts ahead of it a common table expression for each such table, taken from the first source
 * of the database that can read it. withDefinitions merges those expressions with any WITH the
 * translation already starts with. runOnServer checks that the server reads every input table,
 * evaluates the program locally only to learn the result's schema, sends the query, and loads the
 * server's rows into a table named "result".
 */
#include "cli/sourcequery.h"

#include <set>
#include <string_view>

#include "errors.h"
#include "relam/files/sourcesql.h"
#include "relam/sql/sqltranslation.h"

namespace relam::cli {

namespace {

// Puts `definitions` first among the common table expressions of `query`.
std::string withDefinitions(const std::string& query, const std::vector<std::string>& definitions) {
    // Without definitions the query is returned as it is.
    if (definitions.empty()) return query;
    std::string joined;
    for (const std::string& definition : definitions)
        joined += (joined.empty() ? "  " : ",\n  ") + definition;
    static const std::string kWith = "WITH";
    // The query counts as having steps only when it starts with "WITH" (upper case) followed by a
    // newline or a space.
    const bool hasSteps = query.compare(0, kWith.size(), kWith) == 0 &&
                          query.size() > kWith.size() &&
                          (query[kWith.size()] == '\n' || query[kWith.size()] == ' ');
    if (!hasSteps) return "WITH\n" + joined + "\n" + query;
    std::size_t steps = query.find_first_not_of(" \n", kWith.size());
    // The new definitions come first and the existing steps follow after a comma: "WITH\n  a AS
    // (...)\nSELECT ..." with definition "S AS (...)" becomes "WITH\n  S AS (...),\n  a AS
    // (...)\nSELECT ...".
    return "WITH\n" + joined + ",\n  " + query.substr(steps);
}

}  // namespace

std::vector<std::string> inputTablesOf(const Program& program) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            // Only table nodes count, and each name once, in the order the text uses them.
            if (node.table && seen.insert(node.text).second) names.push_back(node.text);
        }
        // The assigned name is marked seen after the statement's own nodes are scanned, so "R = R
        // join S" as the first statement still lists R as read from outside, while later
        // statements reading R do not add it.
        seen.insert(statement.assigned);
    }
    return names;
}

std::string sourceQuery(const Program& program, Database& db) {
    SqlOptions options;
    options.queryOnly = true;
    std::string query = translateToSql(program, db, options);
    std::vector<std::string> definitions;
    for (const std::string& name : inputTablesOf(program)) {
        // The first source whose textQuery for the name is not empty supplies the definition; a
        // table that no source reads gets none.
        for (const std::shared_ptr<TableSource>& source : db.tableSources()) {
            std::string read = source->textQuery(name);
            if (read.empty()) continue;
            definitions.push_back(sources::quoteIdentifier(name) + " AS (" + read + ")");
            break;
        }
    }
    return withDefinitions(query, definitions);
}

Table runOnServer(const Program& program, Database& db, PostgresSource& server) {
    std::string query = sourceQuery(program, db);
    for (const std::string& name : inputTablesOf(program)) {
        // Any input table that the server cannot read stops the run before anything is sent.
        if (server.textQuery(name).empty()) throw errors::tableNotOnServer(name);
    }
    // The attributes of the value, as relam names and types them: the program over the
    // tables' attributes alone.
    Table shape = evaluateProgram(program, db);
    // Trailing line ends, `;` and blanks are removed before the query is sent.
    while (!query.empty() && (query.back() == '\n' || query.back() == ';' || query.back() == ' '))
        query.pop_back();
    Table::Loader loader("result", shape.schema());
    const std::size_t width = static_cast<std::size_t>(shape.getColumnNumber());
    std::vector<Data> row(width);
    // Called once per row: a row whose value count differs from the schema's width is skipped, a
    // null value becomes an empty Data, and each other value is read as text of its given length;
    // `row` is then emptied for the next call.
    int columns = server.connection().query(
        query, {}, [&](const std::vector<const char*>& values, const std::vector<int>& lengths) {
            if (values.size() != width) return;
            for (std::size_t c = 0; c < width; ++c) {
                row[c] = values[c] == nullptr
                             ? Data()
                             : Data::fromText(std::string_view(
                                   values[c], static_cast<std::size_t>(lengths[c])));
            }
            loader.append(row);
            row.assign(width, Data());
        });
    // A column count that differs from the program's value is reported after the answer arrives;
    // in that case every row will already have been skipped.
    if (static_cast<std::size_t>(columns) != width)
        throw errors::serverFailed("the answer has " + std::to_string(columns) +
                                   " columns, the program's value " + std::to_string(width));
    return loader.finish();
}

}  // namespace relam::cli
