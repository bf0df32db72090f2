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

std::vector<std::string> listItems(std::string_view text) {
    std::vector<std::string> items;
    if (trimBlanks(text).empty()) return items;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        items.emplace_back(trimBlanks(text.substr(start, end - start)));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

int attributePosition(const NameIndex& names, const std::string& name, const char* signature) {
    int at = names.indexOf(name);
    if (at < 0) throw errors::unknownAttribute(signature, name, names.names());
    return at;
}

}  // namespace relam
