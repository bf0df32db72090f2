/*
 * Maps a relam table name to a PostgreSQL relation, then reads its columns and, unless schemaOnly
 * is set, its rows through PostgresConnection::query, always with bound parameters. find caches
 * every lookup, including a miss, in `found`, so holds and load for the same name ask the server
 * once. load reads the column list, builds one text SELECT with sources::textSelect, streams the
 * rows into a Table::Loader and stores that SELECT in `queries` for textQuery.
 */
#include "relam/files/postgressource.h"

#include <string_view>
#include <utility>

namespace relam {

namespace {

// Tables, views, materialized views, foreign and partitioned tables. The first name is the
// one asked for, the second the same folded to lower case, as PostgreSQL folds an unquoted
// name; a relation visible under the first comes before one under the second, and both before
// one whose schema and name, joined by a point, give the first.
const char kFind[] =
    "SELECT c.oid::text, n.nspname, c.relname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') AND "
    "((c.relname IN ($1, $2) AND pg_catalog.pg_table_is_visible(c.oid)) "
    "OR n.nspname || '.' || c.relname = $1) "
    "ORDER BY CASE WHEN c.relname = $1 AND pg_catalog.pg_table_is_visible(c.oid) THEN 0 "
    "WHEN c.relname = $2 AND pg_catalog.pg_table_is_visible(c.oid) THEN 1 ELSE 2 END, "
    "n.nspname LIMIT 1";

// attnum > 0 skips system columns and attisdropped skips dropped ones. Ordering by attnum keeps
// the table's own column order, and format_type keeps modifiers such as numeric(10,2).
const char kColumns[] =
    "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) "
    "FROM pg_catalog.pg_attribute a WHERE a.attrelid = $1::oid AND a.attnum > 0 "
    "AND NOT a.attisdropped ORDER BY a.attnum";

// Only relations visible through the search path are listed, sorted by name.
const char kNames[] =
    "SELECT c.relname FROM pg_catalog.pg_class c WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') "
    "AND pg_catalog.pg_table_is_visible(c.oid) ORDER BY 1";

// Only ASCII letters change; other bytes are kept as they are, so a multi-byte UTF-8 name is never
// altered.
std::string asciiLowerCase(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// A null pointer, meaning SQL NULL, gives an empty string. Otherwise exactly `length` bytes are
// taken.
std::string text(const char* value, int length) {
    return value == nullptr ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

}  // namespace

PostgresSource::PostgresSource(std::shared_ptr<PostgresConnection> connection, bool schemaOnly)
    : server(std::move(connection)), schemaOnly(schemaOnly) {}

std::optional<PostgresSource::Relation> PostgresSource::find(const std::string& name) {
    auto known = found.find(name);
    if (known != found.end()) return known->second;
    std::optional<Relation> relation;
    // No name of the server holds a NUL byte, and a bound parameter cannot.
    if (!name.empty() && name.find('\0') == std::string::npos) {
        // For "Suppliers", $1 is "Suppliers" and $2 is "suppliers". LIMIT 1 means the handler runs
        // at most once, and with no row `relation` stays empty.
        server->query(
            kFind, {name, asciiLowerCase(name)},
            [&relation](const std::vector<const char*>& values, const std::vector<int>& lengths) {
                relation = Relation{text(values[0], lengths[0]),
                                    sources::quoteIdentifier(text(values[1], lengths[1])) + "." +
                                        sources::quoteIdentifier(text(values[2], lengths[2]))};
            });
    }
    // A miss is cached too, so repeated tests for an unknown name do not return to the server.
    found[name] = relation;
    return relation;
}

bool PostgresSource::holds(const std::string& name) {
    return find(name).has_value();
}

std::optional<Table> PostgresSource::load(const std::string& name) {
    std::optional<Relation> relation = find(name);
    if (!relation) return std::nullopt;
    std::vector<sources::SourceColumn> columns;
    server->query(
        kColumns, {relation->oid},
        [&columns](const std::vector<const char*>& values, const std::vector<int>& lengths) {
            columns.push_back({text(values[0], lengths[0]), text(values[1], lengths[1])});
        });
    // The SELECT is built and stored even with schemaOnly, so textQuery can report it for a table
    // read without rows.
    const std::string query = sources::textSelect(relation->qualifiedName, columns);
    Table::Loader loader(name, sources::schemaOf(columns));
    if (!schemaOnly) {
        std::vector<Data> row(columns.size());
        server->query(query, {},
                      [&](const std::vector<const char*>& values, const std::vector<int>& lengths) {
                          // Bounded by both sizes, so an answer with a different column count
                          // cannot index past either vector.
                          for (std::size_t c = 0; c < row.size() && c < values.size(); ++c) {
                              row[c] = values[c] == nullptr
                                           ? Data()
                                           : Data::fromText(std::string_view(
                                                 values[c], static_cast<std::size_t>(lengths[c])));
                          }
                          loader.append(row);
                          // The row is cleared after each append, so a cell the next answer does
                          // not fill is NULL.
                          row.assign(columns.size(), Data());
                      });
    }
    queries[name] = query;
    return loader.finish();
}

std::vector<std::string> PostgresSource::names() {
    std::vector<std::string> all;
    server->query(kNames, {},
                  [&all](const std::vector<const char*>& values, const std::vector<int>& lengths) {
                      all.push_back(text(values[0], lengths[0]));
                  });
    return all;
}

// An empty string for a name never loaded.
std::string PostgresSource::textQuery(const std::string& name) const {
    auto known = queries.find(name);
    return known == queries.end() ? std::string() : known->second;
}

}  // namespace relam
