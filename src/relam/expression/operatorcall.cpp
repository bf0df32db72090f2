#include "relam/expression/operatorcall.h"

namespace relam {

std::vector<std::string> operatorCallTokens(const std::string& e) {
    std::vector<std::string> tokens;
    std::size_t open = e.find('(');
    if (open == std::string::npos) return tokens;
    tokens.push_back(e.substr(0, open));
    std::size_t pos = open + 1;
    // Once the commas run out they stay out, so each character is searched about once.
    std::size_t comma = e.find(',', pos);
    while (true) {
        std::size_t end = comma;
        if (end == std::string::npos) {
            end = e.find(')', pos);
            if (end == std::string::npos) break;
        }
        tokens.push_back(e.substr(pos, end - pos));
        pos = end + 1;
        if (comma != std::string::npos) comma = e.find(',', pos);
    }
    return tokens;
}

}  // namespace relam
