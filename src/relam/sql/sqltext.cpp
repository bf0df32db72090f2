#include "relam/sql/sqltext.h"

#include "errors.h"
#include "relam/model/decimal.h"

namespace relam::sql {

namespace {

std::string quoted(std::string_view text, char quote, const char* what) {
    if (text.find('\0') != std::string_view::npos)
        throw errors::sqlUnwritableText(what, "a NUL byte");
    if (quote == '"' && text.find('\r') != std::string_view::npos)
        throw errors::sqlUnwritableText(what, "a carriage return");
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

}  // namespace

std::string quoteIdentifier(std::string_view name) {
    if (name.empty()) throw errors::sqlUnwritableText("name", "nothing (an empty name)");
    return quoted(name, '"', "name");
}

std::string quoteText(std::string_view text) {
    // The sqlite3 and DuckDB shells read a script line by line and drop a CR before a line
    // feed, inside a string literal too. So a literal ends after each CR that is not the text's
    // last byte and the next one goes on: a CR is always followed by the quote that closes its
    // literal, never by a line end, whatever line reading a client does.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos && cr + 1 < text.size();
         cr = text.find('\r', start)) {
        pieces.push_back(quoted(text.substr(start, cr + 1 - start), '\'', "value"));
        start = cr + 1;
    }
    pieces.push_back(quoted(text.substr(start), '\'', "value"));
    if (pieces.size() == 1) return pieces.front();
    return "(" + joinTexts(pieces, " || ") + ")";
}

std::string isNumber(const std::string& value) {
    // Only signs, digits and points; a sign only first; at most one point; and, of what is left,
    // the texts without a digit excluded.
    return "(ltrim(" + value + ", '+-0123456789.') = '' AND " + value + " NOT LIKE '_%+%' AND " +
           value + " NOT LIKE '_%-%' AND " + value + " NOT LIKE '%.%.%' AND " + value +
           " NOT IN ('', '+', '-', '.', '+.', '-.'))";
}

std::string asNumber(const std::string& value) {
    return "CAST(" + value + " AS DOUBLE PRECISION)";
}

std::string numberConstant(std::string_view text) {
    std::optional<Decimal> d = readDecimal(text);
    std::string plain = d && d->negative && !d->isZero() ? "-" : "";
    plain += d && !d->integer.empty() ? std::string(d->integer) : "0";
    if (d && !d->fraction.empty()) plain += "." + std::string(d->fraction);
    return asNumber(quoteText(plain));
}

std::string numberAsText(const std::string& number) {
    const std::string text = "CAST(" + number + " AS TEXT)";
    return "CASE WHEN " + text + " LIKE '%.0' THEN substr(" + text + ", 1, length(" + text +
           ") - 2) ELSE " + text + " END";
}

std::string column(const std::string& alias, int position) {
    return alias + ".c" + std::to_string(position);
}

std::string joinTexts(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string columns(const std::string& alias, const std::vector<int>& positions) {
    std::vector<std::string> items;
    for (int p : positions) items.push_back(column(alias, p));
    return joinTexts(items, ", ");
}

std::vector<int> upTo(int width) {
    std::vector<int> positions(static_cast<std::size_t>(width));
    for (int p = 0; p < width; ++p) positions[static_cast<std::size_t>(p)] = p;
    return positions;
}

}  // namespace relam::sql
