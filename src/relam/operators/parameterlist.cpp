/*
 * Cuts operator parameters into comma-separated items and finds the attributes they name.
 * listItemsAt gets each separator from separatorFrom, trims the item and records the offset of its
 * first non-blank byte. listItems drops the offsets, and readNameList turns them into source
 * positions through the locator.
 */
#include "relam/operators/parameterlist.h"

#include "errors.h"

namespace relam {

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

namespace {

// The first separating comma from `start` on.
std::size_t separatorFrom(std::string_view text, std::size_t start, bool keepParenthesized) {
    // Without keepParenthesized every comma separates, even one inside parentheses or quotes.
    if (!keepParenthesized) return text.find(',', start);
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t k = start; k < text.size(); ++k) {
        const char c = text[k];
        // A doubled quote toggles twice, so '' inside a quoted text leaves it quoted.
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            return k;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<ListItem> listItemsAt(std::string_view text, bool keepParenthesized) {
    std::vector<ListItem> items;
    // Only an all-blank text gives no items; a text such as "a," still gives an empty last item.
    if (trimBlanks(text).empty()) return items;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = separatorFrom(text, start, keepParenthesized);
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::size_t first = start;
        while (first < end && isBlank(text[first])) ++first;
        items.push_back({std::string(trimBlanks(text.substr(start, end - start))), first});
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::vector<std::string> listItems(std::string_view text) {
    std::vector<std::string> items;
    for (ListItem& item : listItemsAt(text)) items.push_back(std::move(item.text));
    return items;
}

std::vector<NameItem> readNameList(std::string_view text, SourceLocator& locator) {
    std::vector<NameItem> names;
    for (ListItem& item : listItemsAt(text))
        names.push_back({std::move(item.text), locator.at(item.offset)});
    return names;
}

int attributePosition(const NameIndex& names, const std::string& name, const char* signature,
                      Position written) {
    int at = names.indexOf(name);
    if (at < 0)
        throw errors::unknownAttribute(signature, name, names.names())
            .placedAt(written.line, written.column);
    return at;
}

}  // namespace relam
