#pragma once

#include <string>
#include <vector>

#include "plaincondition.h"
#include "plaintable.h"

// Every relational operator written the plain way from its documented behaviour: nested loops
// over rows, each result kept a set by linear search, compositions spelled out step by step.
// Each throws PlainError where the operator raises its Exception.
namespace relam::plain {

inline const char* const kProSignature =
    "Table pro(const Table&, std::list<std::string>&, bool = true)";

inline PlainError refusedProjection() {
    return {"TableAction", kProSignature, "The new schema isn't part of the table's schema."};
}

inline PlainError mismatch(const char* signature) {
    return {"TableAction", signature, "The schema of the two tables are missmatch."};
}

inline std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? "," : "") + names[i];
    return text;
}

inline std::string named(const char* op, const PlainTable& t1, const PlainTable& t2) {
    return std::string(op) + "(" + t1.name + ", " + t2.name + ")";
}

// The projection onto a list of names: each name paired with the type of the first attribute
// of that name, the list accepted when it is not empty and its entries occur in t's schema in
// the same order, each value read from where its entry was found.
inline PlainTable plainPro(const PlainTable& t, const std::vector<std::string>& names, bool l) {
    std::vector<Entry> wanted;
    for (const std::string& n : names) {
        std::string type;
        for (const Entry& e : t.schema) {
            if (e.second == n) {
                type = e.first;
                break;
            }
        }
        wanted.emplace_back(type, n);
    }
    if (wanted.empty()) throw refusedProjection();
    std::vector<std::size_t> at;
    std::size_t p = 0;
    for (const Entry& w : wanted) {
        while (p < t.schema.size() && t.schema[p] != w) ++p;
        if (p == t.schema.size()) throw refusedProjection();
        at.push_back(p++);
    }
    PlainTable r{l ? "projection(" + t.name + ", " + joined(names) + ")" : t.name, wanted, {}};
    for (const Values& row : t.rows) {
        Values v;
        for (std::size_t i : at) v.push_back(row[i]);
        r.add(v);
    }
    return r;
}

// The names of a projection text: the pieces between its commas, blanks and all. A final comma
// adds no empty name and the empty text has none.
inline std::vector<std::string> namesOfText(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    std::string piece;
    for (char c : text) {
        if (c == ',') {
            names.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (text.back() != ',') names.push_back(piece);
    return names;
}

inline PlainTable plainProjection(const PlainTable& t, const std::string& text, bool l) {
    PlainTable r = plainPro(t, namesOfText(text), false);
    if (l) r.name = "projection(" + t.name + ", " + text + ")";
    return r;
}

inline PlainTable plainRename(const PlainTable& t, const std::string& name) {
    PlainTable r = t;
    r.name = name;
    return r;
}

inline PlainTable plainSelect(const PlainTable& t, const std::string& condition, bool l) {
    PlainCondition c(condition, t.schema);
    PlainTable r{l ? "select(" + t.name + ", " + condition + ")" : t.name, t.schema, {}};
    for (const Values& row : t.rows) {
        if (c.holds(row)) r.add(row);
    }
    return r;
}

inline PlainTable plainProduct(const PlainTable& t1, const PlainTable& t2, bool l) {
    PlainTable r{l ? named("product", t1, t2) : "", {}, {}};
    for (const Entry& e : t1.schema) r.schema.emplace_back(e.first, t1.name + "." + e.second);
    for (const Entry& e : t2.schema) r.schema.emplace_back(e.first, t2.name + "." + e.second);
    for (const Values& a : t1.rows) {
        for (const Values& b : t2.rows) {
            Values v = a;
            v.insert(v.end(), b.begin(), b.end());
            r.add(v);
        }
    }
    return r;
}

inline PlainTable plainUnion(const PlainTable& t1, const PlainTable& t2, bool l) {
    if (t1.schema != t2.schema)
        throw mismatch("Table uni(const Table&, const Table&, bool = true)");
    PlainTable r = t1;
    if (l) r.name = named("union", t1, t2);
    for (const Values& row : t2.rows) r.add(row);
    return r;
}

// The rows of t1 that t2 has (`in_t2` true) or lacks, in t1's order.
inline PlainTable plainFilter(const PlainTable& t1, const PlainTable& t2, bool in_t2,
                              std::string name) {
    PlainTable r{std::move(name), t1.schema, {}};
    for (const Values& row : t1.rows) {
        if (t2.has(row) == in_t2) r.add(row);
    }
    return r;
}

inline PlainTable plainMinus(const PlainTable& t1, const PlainTable& t2, bool l) {
    if (t1.schema != t2.schema)
        throw mismatch("Table minus(const Table&, const Table&, bool = true)");
    return plainFilter(t1, t2, false, l ? named("minus", t1, t2) : t1.name);
}

inline PlainTable plainCut(const PlainTable& t1, const PlainTable& t2, bool l) {
    if (t1.schema != t2.schema)
        throw mismatch("Table cut(const Table&, const Table&, bool = true)");
    return plainFilter(t1, t2, true, l ? named("cut", t1, t2) : t1.name);
}

// The natural join: every pair of rows, t1's outermost, matched on the entries (type and name)
// that both schemas hold; the product when there are none.
inline PlainTable plainJoin(const PlainTable& t1, const PlainTable& t2, bool l) {
    std::string name = l ? named("join", t1, t2) : "";
    std::vector<std::pair<std::size_t, std::size_t>> common;  // t1 position, first equal in t2
    for (std::size_t p = 0; p < t1.schema.size(); ++p) {
        for (std::size_t q = 0; q < t2.schema.size(); ++q) {
            if (t1.schema[p] == t2.schema[q]) {
                common.emplace_back(p, q);
                break;
            }
        }
    }
    if (common.empty()) {
        PlainTable r = plainProduct(t1, t2, false);
        r.name = name;
        return r;
    }
    // t1's entries, then each entry of t2 not yet in the schema.
    PlainTable r{name, t1.schema, {}};
    std::vector<std::size_t> added;
    for (std::size_t q = 0; q < t2.schema.size(); ++q) {
        bool present = false;
        for (const Entry& e : r.schema) present = present || e == t2.schema[q];
        if (!present) {
            r.schema.push_back(t2.schema[q]);
            added.push_back(q);
        }
    }
    for (const Values& a : t1.rows) {
        for (const Values& b : t2.rows) {
            bool match = true;
            for (auto [p, q] : common) match = match && a[p] == b[q];
            if (!match) continue;
            Values v = a;
            for (std::size_t q : added) v.push_back(b[q]);
            r.add(v);
        }
    }
    return r;
}

// The join projected onto t1's attributes as the join's schema names them.
inline PlainTable plainHalfJoin(const PlainTable& t1, const PlainTable& t2) {
    PlainTable j = plainJoin(t1, t2, true);
    std::vector<std::string> names;
    for (std::size_t p = 0; p < t1.schema.size(); ++p) names.push_back(j.schema[p].second);
    return plainPro(j, names, true);
}

// The product, selected by the condition, projected onto all of its attributes.
inline PlainTable plainTetaJoin(const PlainTable& t1, const PlainTable& t2,
                                const std::string& condition) {
    PlainTable s = plainSelect(plainProduct(t1, t2, true), condition, true);
    std::vector<std::string> names;
    for (const Entry& e : s.schema) names.push_back(e.second);
    return plainPro(s, names, true);
}

// The rows of t cut down to the given positions, kept a set.
inline PlainTable plainKeep(const PlainTable& t, const std::vector<std::size_t>& positions) {
    PlainTable r{t.name, {}, {}};
    for (std::size_t p : positions) r.schema.push_back(t.schema[p]);
    for (const Values& row : t.rows) {
        Values v;
        for (std::size_t p : positions) v.push_back(row[p]);
        r.add(v);
    }
    return r;
}

// Division by its identity t1 / t2 = P3 - P2 with P3 = pi_A(t1), P2 = pi_A((pi_A(t1) x t2) - t1),
// where A is t1's schema without the entries of t2, kept in t1's order (an A that is empty is
// refused as the projection refuses an empty list). The product is compared with t1 entry by
// entry: the k-th copy of an entry in the product stands for its k-th copy in t1, and the two
// must hold the same entries.
inline PlainTable plainDivide(const PlainTable& t1, const PlainTable& t2, bool l) {
    std::vector<std::size_t> own;
    for (std::size_t p = 0; p < t1.schema.size(); ++p) {
        bool in_t2 = false;
        for (const Entry& f : t2.schema) in_t2 = in_t2 || t1.schema[p] == f;
        if (!in_t2) own.push_back(p);
    }
    if (own.empty()) throw refusedProjection();
    PlainTable p1 = plainKeep(t1, own);

    std::vector<Entry> product_schema = p1.schema;
    product_schema.insert(product_schema.end(), t2.schema.begin(), t2.schema.end());
    const char* minus_signature = "Table minus(const Table&, const Table&, bool = true)";
    if (product_schema.size() != t1.schema.size()) throw mismatch(minus_signature);
    std::vector<std::size_t> from;  // for each t1 position, the product position standing for it
    for (std::size_t p = 0; p < t1.schema.size(); ++p) {
        std::size_t copy = 0;
        for (std::size_t k = 0; k < p; ++k) copy += t1.schema[k] == t1.schema[p];
        std::size_t found = product_schema.size();
        for (std::size_t x = 0; x < product_schema.size() && found == product_schema.size(); ++x) {
            if (product_schema[x] == t1.schema[p] && copy-- == 0) found = x;
        }
        if (found == product_schema.size()) throw mismatch(minus_signature);
        from.push_back(found);
    }

    PlainTable m{t1.name, t1.schema, {}};
    for (const Values& a : p1.rows) {
        for (const Values& b : t2.rows) {
            Values x = a;
            x.insert(x.end(), b.begin(), b.end());
            Values v;
            for (std::size_t f : from) v.push_back(x[f]);
            if (!t1.has(v)) m.add(v);
        }
    }
    PlainTable p2 = plainKeep(m, own);
    PlainTable p3 = plainKeep(t1, own);
    return plainFilter(p3, p2, false, l ? named("divide", t1, t2) : t1.name);
}

}  // namespace relam::plain
