#include "relam/expression/expressionparser.h"

#include <string_view>
#include <utility>

#include "errors.h"
#include "relam/expression/commands.h"
#include "relam/expression/treebuilder.h"

namespace relam {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

// The part of text[begin, end) between its leading and trailing blanks, as positions in text.
std::pair<std::size_t, std::size_t> trim(std::string_view text, std::size_t begin,
                                         std::size_t end) {
    begin = skipBlanks(text, begin);
    while (end > begin && isBlank(text[end - 1])) --end;
    return {begin, end};
}

std::string trimmed(std::string_view text) {
    const auto [begin, end] = trim(text, 0, text.size());
    return std::string(text.substr(begin, end - begin));
}

// The position of the "]" that closes the "[" at `open`, or npos when the line ends first.
// Brackets nest, and a quoted text '...' hides them.
std::size_t matchingBracket(std::string_view line, std::size_t open) {
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The names of a projection list, each without the blanks around it, separated by ",".
std::string projectionNames(std::string_view list) {
    std::string names;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        names += trimmed(list.substr(start, comma - start));
        if (comma == list.size()) return names;
        names += ',';
        start = comma + 1;
    }
}

std::string quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

}  // namespace

bool ExpressionParser::appliesTo(std::string_view line) {
    const std::size_t open = line.find('(');
    return open != std::string_view::npos && line.find('[') < open;
}

ExpressionParser::ExpressionParser(std::string_view line) {
    // A keyword whose operand list is being read.
    struct OpenCall {
        std::size_t term;
        const Command* command;
        std::size_t keywordAt;
        std::size_t parenthesisAt;
    };
    std::vector<OpenCall> calls;
    std::size_t pos = 0;
    while (true) {
        // Read one operand: a keyword with its parameter and "(", or a whole table name.
        if (!calls.empty()) terms[calls.back().term].operands.push_back(terms.size());
        std::size_t stop = line.find_first_of("[(,)", pos);
        if (stop == std::string_view::npos) stop = line.size();
        const auto [begin, end] = trim(line, pos, stop);
        const std::string_view name = line.substr(begin, end - begin);
        pos = stop;
        if (pos == line.size() || line[pos] == ',' || line[pos] == ')') {
            terms.push_back({true, std::string(name), std::string(), {}});
        } else {
            const Command* command = findCommand(name);
            if (command == nullptr)
                throw errors::syntaxError(begin, "unknown keyword " + quoted(name));
            std::string parameter;
            if (line[pos] == '[') {
                const std::size_t close = matchingBracket(line, pos);
                if (close == std::string_view::npos) throw errors::syntaxError(pos, "missing ']'");
                const auto [from, to] = trim(line, pos + 1, close);
                if (from < to && command->parameter == ParameterKind::None)
                    throw errors::syntaxError(pos, quoted(name) + " takes no parameter");
                parameter = std::string(line.substr(from, to - from));
                if (command->parameter == ParameterKind::NameList)
                    parameter = projectionNames(parameter);
                pos = skipBlanks(line, close + 1);
                if (pos == line.size() || line[pos] != '(')
                    throw errors::syntaxError(pos, "expected '('");
            }
            calls.push_back({terms.size(), command, begin, pos});
            terms.push_back({false, std::string(name), std::move(parameter), {}});
            ++pos;
            continue;
        }

        // After an operand: close the calls that end here, until a "," asks for the next
        // operand or the whole expression has been read.
        while (true) {
            pos = skipBlanks(line, pos);
            if (calls.empty()) {
                if (pos < line.size()) throw errors::syntaxError(pos, "text after the expression");
                return;
            }
            const OpenCall& call = calls.back();
            const std::string_view keyword = call.command->keyword;
            if (pos == line.size()) throw errors::syntaxError(call.parenthesisAt, "missing ')'");
            if (line[pos] == ',') {
                if (call.command->operands == 1)
                    throw errors::syntaxError(call.keywordAt,
                                              quoted(keyword) + " takes one operand");
                ++pos;
                break;
            }
            if (line[pos] != ')') throw errors::syntaxError(pos, "expected ',' or ')'");
            if (call.command->operands == 2 && terms[call.term].operands.size() < 2)
                throw errors::syntaxError(call.keywordAt, quoted(keyword) + " takes two operands");
            calls.pop_back();
            ++pos;
        }
    }
}

void ExpressionParser::build(Database& database, arbo::BinaryTree<NodeType>& tree) const {
    // A term waiting for its node. Terms leave the stack in text order, so tables are looked up
    // in that order.
    struct Placement {
        std::size_t term;
        TreeSlot slot;
    };
    std::vector<Placement> pending{{0, {nullptr, true}}};
    while (!pending.empty()) {
        const Placement placement = pending.back();
        pending.pop_back();
        const Term& term = terms[placement.term];
        NodeType value = term.table ? NodeType(database.getTableNamed(term.text))
                                    : NodeType(term.text, term.parameter);
        arbo::Node<NodeType>* node = placeNode(tree, placement.slot, std::move(value));
        if (term.table) {
            node->setSterile(true);
            continue;
        }
        const std::vector<TreeSlot> slots = operandSlots(tree, node, term.operands.size());
        for (std::size_t k = slots.size(); k-- > 0;)
            pending.push_back({term.operands[k], slots[k]});
    }
}

}  // namespace relam
