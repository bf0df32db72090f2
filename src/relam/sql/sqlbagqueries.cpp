// The set operators of bags that SQLite lacks: EXCEPT ALL and INTERSECT ALL.
#include "relam/sql/sqlquerywriter.h"

#include "relam/sql/sqltext.h"

namespace relam::sql {

namespace {

// The rows of `relation`, aliased `alias`, with a column n numbering the copies of each row
// from 1. Each column of the partition holds NULL apart from every text, and all NULLs alike,
// as relam's rows compare.
std::string numbered(const std::string& relation, int width, const std::string& alias) {
    const std::string every = columns(alias, upTo(width));
    return "(SELECT " + every + ", ROW_NUMBER() OVER (PARTITION BY " + every + ") AS n FROM " +
           relation + " AS " + alias + ")";
}

}  // namespace

Relation QueryWriter::numberedFilter(const Relation& l, const Relation& r, bool without) {
    std::vector<std::string> same;
    for (int p = 0; p < l.width; ++p) {
        const std::string x = column("l", p);
        const std::string y = column("r", p);
        same.push_back("(" + x + " = " + y + " OR " + x + " IS NULL AND " + y + " IS NULL)");
    }
    same.push_back("l.n = r.n");
    return define(l.width, "SELECT " + columns("l", upTo(l.width)) + " FROM " +
                               numbered(l.name, l.width, "l") + " AS l WHERE " +
                               (without ? "NOT EXISTS" : "EXISTS") + " (SELECT 1 FROM " +
                               numbered(r.name, r.width, "r") + " AS r WHERE " +
                               joinTexts(same, " AND ") + ")");
}

}  // namespace relam::sql
