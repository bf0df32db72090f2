#pragma once

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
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
    const char* divide_signature = "Table divide(const Table&, const Table&, bool = true)";
    if (product_schema.size() != t1.schema.size()) throw mismatch(divide_signature);
    std::vector<std::size_t> from;  // for each t1 position, the product position standing for it
    for (std::size_t p = 0; p < t1.schema.size(); ++p) {
        std::size_t copy = 0;
        for (std::size_t k = 0; k < p; ++k) copy += t1.schema[k] == t1.schema[p];
        std::size_t found = product_schema.size();
        for (std::size_t x = 0; x < product_schema.size() && found == product_schema.size(); ++x) {
            if (product_schema[x] == t1.schema[p] && copy-- == 0) found = x;
        }
        if (found == product_schema.size()) throw mismatch(divide_signature);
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

// The operators that textbook queries reach for, written the same plain way. NULL, which the
// outer joins and the aggregates make, is kNull in a plain table, as plainOf shows it.

inline const char* const kNull = kNotText;

// The common entries of two schemas as plainJoin finds them: each t1 position whose entry t2
// holds, with the first t2 position holding it.
inline std::vector<std::pair<std::size_t, std::size_t>> commonEntries(const PlainTable& t1,
                                                                      const PlainTable& t2) {
    std::vector<std::pair<std::size_t, std::size_t>> common;
    for (std::size_t p = 0; p < t1.schema.size(); ++p) {
        for (std::size_t q = 0; q < t2.schema.size(); ++q) {
            if (t1.schema[p] == t2.schema[q]) {
                common.emplace_back(p, q);
                break;
            }
        }
    }
    return common;
}

// Whether rows a of t1 and b of t2 meet in the natural join: equal on every common entry (any
// pair meets when there is none, as in the product).
inline bool meet(const std::vector<std::pair<std::size_t, std::size_t>>& common, const Values& a,
                 const Values& b) {
    for (auto [p, q] : common) {
        if (a[p] != b[q]) return false;
    }
    return true;
}

inline bool hasPartner(const std::vector<std::pair<std::size_t, std::size_t>>& common,
                       const Values& a, const std::vector<Values>& others, bool aIsLeft) {
    for (const Values& b : others) {
        if (aIsLeft ? meet(common, a, b) : meet(common, b, a)) return true;
    }
    return false;
}

inline PlainTable plainAntiJoin(const PlainTable& t1, const PlainTable& t2, bool l) {
    auto common = commonEntries(t1, t2);
    PlainTable r{l ? named("antijoin", t1, t2) : t1.name, t1.schema, {}};
    for (const Values& a : t1.rows) {
        if (!hasPartner(common, a, t2.rows, true)) r.add(a);
    }
    return r;
}

// The natural join, then the rows of t1 (`left`) and of t2 (`right`) that meet no row of the
// other, padded with kNull: a row of t2 gives its common values to t1's places.
inline PlainTable plainOuterJoin(const PlainTable& t1, const PlainTable& t2, bool left, bool right,
                                 const char* op, bool l) {
    PlainTable r = plainJoin(t1, t2, false);
    r.name = l ? named(op, t1, t2) : "";
    auto common = commonEntries(t1, t2);
    // The positions of t2 whose entries the join's schema adds after t1's.
    std::vector<std::size_t> added;
    std::vector<Entry> schema = t1.schema;
    for (std::size_t q = 0; q < t2.schema.size(); ++q) {
        bool present = false;
        for (const Entry& e : schema) present = present || e == t2.schema[q];
        if (common.empty() || !present) {
            schema.push_back(t2.schema[q]);
            added.push_back(q);
        }
    }
    if (left) {
        for (const Values& a : t1.rows) {
            if (hasPartner(common, a, t2.rows, true)) continue;
            Values v = a;
            v.resize(a.size() + added.size(), kNull);
            r.add(v);
        }
    }
    if (right) {
        for (const Values& b : t2.rows) {
            if (hasPartner(common, b, t1.rows, false)) continue;
            Values v(t1.schema.size(), kNull);
            for (auto [p, q] : common) v[p] = b[q];
            for (std::size_t q : added) v.push_back(b[q]);
            r.add(v);
        }
    }
    return r;
}

// The position of the first entry named `name`; throws the unknown attribute's error.
inline std::size_t plainPosition(const PlainTable& t, const std::string& name,
                                 const char* signature) {
    for (std::size_t p = 0; p < t.schema.size(); ++p) {
        if (t.schema[p].second == name) return p;
    }
    throw PlainError{"TableAction", signature, "Unknown attribute: '" + name + "'!"};
}

inline bool plainIsNumber(const std::string& s) {
    static const std::regex kDecimal("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)");
    return s != kNull && std::regex_match(s, kDecimal);
}

// A number as an integer count of millionths. The tests' numbers have at most six fraction
// digits and a few integer digits, which this holds exactly.
inline long long plainMillionths(const std::string& s) {
    std::size_t point = s.find('.');
    std::string whole = s.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : s.substr(point + 1);
    bool negative = !whole.empty() && whole[0] == '-';
    if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) whole.erase(0, 1);
    fraction.resize(6, '0');
    long long value = std::stoll("0" + whole) * 1000000 + std::stoll(fraction);
    return negative ? -value : value;
}

// Orders two values: kNull first, numbers as numbers when both are, bytes otherwise.
inline int plainCompare(const std::string& a, const std::string& b) {
    if (a == kNull || b == kNull) return a == b ? 0 : (a == kNull ? -1 : 1);
    if (plainIsNumber(a) && plainIsNumber(b)) {
        long long x = plainMillionths(a);
        long long y = plainMillionths(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A count of millionths as a decimal number without trailing zeros or point.
inline std::string plainDecimal(long long millionths) {
    bool negative = millionths < 0;
    unsigned long long n = static_cast<unsigned long long>(negative ? -millionths : millionths);
    std::string fraction = std::to_string(n % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text = (negative ? "-" : "") + std::to_string(n / 1000000);
    return fraction.empty() ? text : text + "." + fraction;
}

// A count of millionths divided by `count`, rounded half away from zero to 15 significant
// digits, written without trailing zeros or point.
inline std::string plainQuotient(long long millionths, long long count) {
    bool negative = millionths < 0;
    unsigned long long n = static_cast<unsigned long long>(negative ? -millionths : millionths);
    unsigned long long d = static_cast<unsigned long long>(count) * 1000000;
    std::string digits = std::to_string(n / d);
    std::size_t point = digits.size();
    unsigned long long rest = n % d;
    auto significant = [&] {
        std::size_t first = digits.find_first_not_of('0');
        return first == std::string::npos ? 0 : digits.size() - first;
    };
    while (rest != 0 && significant() <= 15) {
        rest *= 10;
        digits += static_cast<char>('0' + rest / d);
        rest %= d;
    }
    std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 15) {
        bool up = digits[first + 15] >= '5';
        digits.resize(first + 15);
        for (std::size_t k = digits.size(); up && k-- > 0;) {
            up = digits[k] == '9';
            digits[k] = up ? '0' : static_cast<char>(digits[k] + 1);
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
        if (digits.size() < point) digits.resize(point, '0');
    }
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole.empty()) whole = "0";
    std::string text = (negative && (whole != "0" || !fraction.empty()) ? "-" : "") + whole;
    return fraction.empty() ? text : text + "." + fraction;
}

inline const char* const kGroupSignature = "Table group(const Table&, std::string, bool = true)";

// One aggregate as the grouping text writes it: "sum(x) -> name" is {"sum", "x", "name"}, and
// count(*) has the argument "*".
struct PlainAggregate {
    std::string function;
    std::string argument;
    std::string name;
};

// Groups found by walking the rows and comparing each with the groups found so far; every
// aggregate computed from the list of its group's values.
inline PlainTable plainGroup(const PlainTable& t, const std::vector<std::string>& groupBy,
                             const std::vector<PlainAggregate>& aggregates,
                             const std::string& parameter, bool l) {
    std::vector<std::size_t> keys;
    for (const std::string& g : groupBy) keys.push_back(plainPosition(t, g, kGroupSignature));
    std::vector<std::size_t> arguments;
    for (const PlainAggregate& a : aggregates) {
        arguments.push_back(a.argument == "*" ? 0 : plainPosition(t, a.argument, kGroupSignature));
    }
    for (const Values& row : t.rows) {
        for (std::size_t k = 0; k < aggregates.size(); ++k) {
            const PlainAggregate& a = aggregates[k];
            if (a.argument == "*") continue;
            const std::string& v = row[arguments[k]];
            if ((a.function == "sum" || a.function == "avg") && v != kNull && !plainIsNumber(v)) {
                throw PlainError{
                    "TableAction", kGroupSignature,
                    "Not a number in " + a.function + "(" + a.argument + "): '" + v + "'!"};
            }
        }
    }

    std::vector<Values> groupKeys;
    std::vector<std::vector<const Values*>> members;
    if (keys.empty()) {
        groupKeys.emplace_back();
        members.emplace_back();
    }
    for (const Values& row : t.rows) {
        Values key;
        for (std::size_t p : keys) key.push_back(row[p]);
        std::size_t g = 0;
        while (g < groupKeys.size() && groupKeys[g] != key) ++g;
        if (g == groupKeys.size()) {
            groupKeys.push_back(key);
            members.emplace_back();
        }
        members[g].push_back(&row);
    }

    PlainTable r{l ? "group(" + t.name + ", " + parameter + ")" : t.name, {}, {}};
    for (std::size_t p : keys) r.schema.push_back(t.schema[p]);
    for (std::size_t k = 0; k < aggregates.size(); ++k) {
        const std::string& f = aggregates[k].function;
        std::string type =
            f == "count" ? "int" : (f == "avg" ? "real" : t.schema[arguments[k]].first);
        if (f == "sum") {
            type = "int";
            for (const Values& row : t.rows) {
                const std::string& v = row[arguments[k]];
                if (v != kNull && v.find('.') != std::string::npos) type = "real";
            }
        }
        r.schema.emplace_back(type, aggregates[k].name);
    }
    for (std::size_t g = 0; g < groupKeys.size(); ++g) {
        Values out = groupKeys[g];
        for (std::size_t k = 0; k < aggregates.size(); ++k) {
            const PlainAggregate& a = aggregates[k];
            std::vector<std::string> values;
            for (const Values* row : members[g]) {
                if (a.argument == "*") {
                    values.emplace_back();
                } else if ((*row)[arguments[k]] != kNull) {
                    values.push_back((*row)[arguments[k]]);
                }
            }
            if (a.function == "count") {
                out.push_back(std::to_string(values.size()));
            } else if (values.empty()) {
                out.push_back(kNull);
            } else if (a.function == "sum" || a.function == "avg") {
                long long total = 0;
                for (const std::string& v : values) total += plainMillionths(v);
                long long count = static_cast<long long>(values.size());
                out.push_back(a.function == "sum" ? plainDecimal(total)
                                                  : plainQuotient(total, count));
            } else {
                bool numbers = true;
                for (const std::string& v : values) numbers = numbers && plainIsNumber(v);
                std::string best = values[0];
                for (const std::string& v : values) {
                    int c = numbers ? plainCompare(v, best) : v.compare(best);
                    if (a.function == "min" ? c < 0 : c > 0) best = v;
                }
                out.push_back(best);
            }
        }
        r.add(out);
    }
    return r;
}

inline const char* const kSortSignature = "Table sort(const Table&, std::string, bool = true)";

// A stable insertion sort: each row goes after every row before it that it is not less than.
inline PlainTable plainSort(const PlainTable& t,
                            const std::vector<std::pair<std::string, bool>>& keys) {
    std::vector<std::pair<std::size_t, bool>> at;
    for (const auto& [name, descending] : keys)
        at.emplace_back(plainPosition(t, name, kSortSignature), descending);
    auto less = [&at](const Values& a, const Values& b) {
        for (auto [p, descending] : at) {
            int c = plainCompare(a[p], b[p]);
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return false;
    };
    PlainTable r{t.name, t.schema, {}};
    for (const Values& row : t.rows) {
        std::size_t k = r.rows.size();
        while (k > 0 && less(row, r.rows[k - 1])) --k;
        r.rows.insert(r.rows.begin() + static_cast<std::ptrdiff_t>(k), row);
    }
    return r;
}

inline const char* const kRenameAttributesSignature =
    "Table renameAttributes(const Table&, std::string, bool = true)";

// Each (old, new) renames the first entry named old; all names are looked up in t's schema.
inline PlainTable plainRenameAttributes(
    const PlainTable& t, const std::vector<std::pair<std::string, std::string>>& renames) {
    std::vector<std::size_t> positions;
    for (const auto& [from, to] : renames) {
        std::size_t p = plainPosition(t, from, kRenameAttributesSignature);
        for (std::size_t q : positions) {
            if (q == p)
                throw PlainError{"TableAction", kRenameAttributesSignature,
                                 "Attribute renamed twice: '" + from + "'!"};
        }
        positions.push_back(p);
    }
    PlainTable r = t;
    for (std::size_t k = 0; k < renames.size(); ++k)
        r.schema[positions[k]].second = renames[k].second;
    for (const auto& rename : renames) {
        int uses = 0;
        for (const Entry& e : r.schema) uses += e.second == rename.second;
        if (uses > 1)
            throw PlainError{"TableAction", kRenameAttributesSignature,
                             "Duplicate attribute name: '" + rename.second + "'!"};
    }
    return r;
}

inline const char* const kProjectInOrderSignature =
    "Table projectInOrder(const Table&, std::string, bool = true)";

inline PlainTable plainProjectInOrder(const PlainTable& t, const std::vector<std::string>& names,
                                      const std::string& parameter, bool l) {
    if (names.empty())
        throw PlainError{"TableAction", kProjectInOrderSignature, "No attribute to project!"};
    std::vector<std::size_t> positions;
    for (const std::string& name : names) {
        std::size_t p = plainPosition(t, name, kProjectInOrderSignature);
        for (std::size_t q : positions) {
            if (q == p)
                throw PlainError{"TableAction", kProjectInOrderSignature,
                                 "Attribute listed twice: '" + name + "'!"};
        }
        positions.push_back(p);
    }
    PlainTable r = plainKeep(t, positions);
    if (l) r.name = "projection(" + t.name + ", " + parameter + ")";
    return r;
}

}  // namespace relam::plain
