/*
 * Builds the SQL text and the relam schema that the database sources share from a table's column
 * names and types.
 */
#include "relam/files/sourcesql.h"

namespace relam::sources {

std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        // A quote is doubled, so the name a"b becomes "a""b".
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

std::string typeLabel(const std::string& type) {
    // A type with no characters, or only blanks, falls back to string.
    if (type.find_first_not_of(" \t\r\n") == std::string::npos) return "string";
    std::string label = type;
    for (char& c : label) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    }
    return label;
}

Attributes schemaOf(const std::vector<SourceColumn>& columns) {
    Attributes schema;
    for (const SourceColumn& column : columns)
        schema.push(Attribute(typeLabel(column.type), column.name));
    return schema;
}

std::string textSelect(const std::string& qualifiedTable,
                       const std::vector<SourceColumn>& columns) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string column = quoteIdentifier(columns[i].name);
        if (i > 0) sql += ", ";
        // A column x becomes CAST("x" AS TEXT) AS "x", so every value arrives as text under its
        // own name.
        sql += "CAST(" + column + " AS TEXT) AS " + column;
    }
    return sql + " FROM " + qualifiedTable;
}

}  // namespace relam::sources
