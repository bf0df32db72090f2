#include "relam/expression/expressionparser.h"

#include <exception>
#include <string_view>
#include <utility>

#include "errors.h"
#include "relam/expression/commands.h"
#include "relam/expression/lexer.h"
#include "relam/expression/treebuilder.h"

namespace relam {

namespace {

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isLineBlank(text[pos])) ++pos;
    return pos;
}

std::size_t skipSpaces(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    return pos;
}

// The part of text[begin, end) between its leading and trailing blanks, as positions in text.
std::pair<std::size_t, std::size_t> trim(std::string_view text, std::size_t begin,
                                         std::size_t end) {
    begin = skipSpaces(text, begin);
    while (end > begin && isSpace(text[end - 1])) --end;
    return {begin, end};
}

// The position of the "]" that closes the "[" at `open`, or npos when the text ends first.
// Brackets nest, and a quoted text '...' hides them.
std::size_t matchingBracket(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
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

// A parameter as the operators read it: a line end outside quoted texts is a blank, so that a
// long parameter may be written over several lines.
std::string parameterText(std::string_view text) {
    std::string out(text);
    bool quoted = false;
    for (char& c : out) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) c = ' ';
    }
    return out;
}

// The text with every comment ("--" to the line end, outside quoted texts) turned into blanks, so
// that positions in it are positions in the text.
std::string withoutComments(std::string_view text) {
    std::string out(text);
    std::size_t at = 0;
    ProgramScanner scanner(BlockComments::Off);
    auto blankComment = [&out, &at](char, ByteRole role, Position) {
        if (role == ByteRole::Comment) out[at] = ' ';
        ++at;
    };
    for (char c : text) scanner.take(c, blankComment);
    scanner.finish(blankComment);
    return out;
}

std::string quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// Reads the statements of a program; positions count bytes from 0 in `text`.
class ProgramReader {
  public:
    ProgramReader(std::string_view original, int firstLine, int firstColumn)
        : original(original),
          text(withoutComments(original)),
          firstLine(firstLine),
          firstColumn(firstColumn),
          lined(firstLine != 1 || firstColumn != 1 || original.find('\n') != std::string::npos) {}

    std::vector<Statement> read() {
        std::vector<Statement> statements;
        while (true) {
            while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ';')) ++pos;
            if (pos == text.size()) break;
            statements.push_back(readStatement());
        }
        if (statements.empty()) throw syntaxError(text.size(), "no expression");
        return statements;
    }

  private:
    // The reports of a fault at byte `position` of the text: the reason names the place, and
    // the report is placed there, for the caret of a person's report.
    Exception syntaxError(std::size_t position, const std::string& what) const {
        const Position at = positionOf(position);
        return errors::syntaxError(where(at), what).placedAt(at.line, at.column);
    }

    Position positionOf(std::size_t position) const {
        return SourceLocator(original, Position{firstLine, firstColumn}).at(position);
    }

    // "column N", or "line L, column N" in a text of several lines; columns count characters.
    std::string where(Position at) const {
        const std::string column = std::to_string(at.column);
        return lined ? "line " + std::to_string(at.line) + ", column " + column
                     : "column " + column;
    }

    // Where `position` stands, found by walking on from the last position asked about:
    // positions are asked about in text order, so the walk is linear in all.
    void locate(std::size_t position, int& line, int& column) {
        const Position at = locator.at(position);
        line = at.line;
        column = at.column;
    }

    Statement readStatement() {
        Statement statement;
        locate(pos, statement.line, statement.column);
        const std::size_t stop = text.find_first_of("=[(,);\n", pos);
        if (stop != std::string::npos && text[stop] == '=') {
            const auto [begin, end] = trim(text, pos, stop);
            if (begin == end) throw syntaxError(stop, "no name before '='");
            statement.assigned = text.substr(begin, end - begin);
            pos = skipBlanks(text, stop + 1);
            if (pos == text.size() || text[pos] == ';' || text[pos] == '\n')
                throw syntaxError(pos, "no expression after '='");
        }
        readExpression(statement);
        return statement;
    }

    void readExpression(Statement& statement) {
        std::vector<SyntaxNode>& nodes = statement.nodes;
        // A keyword whose operand list is being read.
        struct OpenCall {
            std::size_t node;
            const Command* command;
            std::size_t keywordAt;
            std::size_t parenthesisAt;
        };
        std::vector<OpenCall> calls;
        while (true) {
            // Read one operand: a keyword with its parameter and "(", or a whole table name.
            if (!calls.empty()) nodes[calls.back().node].operands.push_back(nodes.size());
            std::size_t stop = text.find_first_of(calls.empty() ? "[(,);\n" : "[(,)", pos);
            if (stop == std::string::npos) stop = text.size();
            const auto [begin, end] = trim(text, pos, stop);
            const std::string_view name = std::string_view(text).substr(begin, end - begin);
            pos = stop;
            SyntaxNode node;
            node.table = true;
            node.text = std::string(name);
            locate(begin, node.line, node.column);
            if (pos == text.size() || text[pos] == ',' || text[pos] == ')' || text[pos] == ';' ||
                text[pos] == '\n') {
                nodes.push_back(std::move(node));
            } else {
                const Command* command = findCommand(name);
                if (command == nullptr) {
                    const char* nearest = nearestKeyword(name);
                    const std::string what =
                        "unknown keyword " + quoted(name) +
                        (nearest != nullptr ? ", did you mean " + quoted(nearest) + "?"
                                            : std::string());
                    throw syntaxError(begin, what);
                }
                std::string parameter;
                std::size_t parameterAt = pos;
                if (text[pos] == '[') {
                    const std::size_t close = matchingBracket(text, pos);
                    if (close == std::string::npos) throw syntaxError(pos, "missing ']'");
                    const auto [from, to] = trim(text, pos + 1, close);
                    if (from < to && command->parameter == ParameterKind::None)
                        throw syntaxError(pos, quoted(name) + " takes no parameter");
                    parameter = parameterText(std::string_view(text).substr(from, to - from));
                    parameterAt = from;
                    pos = skipSpaces(text, close + 1);
                    if (pos == text.size() || text[pos] != '(')
                        throw syntaxError(pos, "expected '('");
                }
                SourceLocator where = locator.from(parameterAt);
                node.parameter = std::make_shared<const Parameter>(
                    readParameter(command->parameter, std::move(parameter), where));
                node.command = command;
                node.table = false;
                calls.push_back({nodes.size(), command, begin, pos});
                nodes.push_back(std::move(node));
                ++pos;
                continue;
            }

            // After an operand: close the calls that end here, until a "," asks for the next
            // operand or the whole expression has been read.
            while (true) {
                if (calls.empty()) {
                    pos = skipBlanks(text, pos);
                    if (pos < text.size() && text[pos] != ';' && text[pos] != '\n')
                        throw syntaxError(pos, "text after the expression");
                    if (nodes.front().table && nodes.front().text.empty())
                        throw syntaxError(pos, "no expression");
                    return;
                }
                pos = skipSpaces(text, pos);
                const OpenCall& call = calls.back();
                const std::string_view keyword = nodes[call.node].text;
                if (pos == text.size()) throw syntaxError(call.parenthesisAt, "missing ')'");
                if (text[pos] == ',') {
                    if (call.command->operands == 1)
                        throw syntaxError(call.keywordAt, quoted(keyword) + " takes one operand");
                    ++pos;
                    break;
                }
                if (text[pos] != ')') throw syntaxError(pos, "expected ',' or ')'");
                if (call.command->operands == 2 && nodes[call.node].operands.size() < 2)
                    throw syntaxError(call.keywordAt, quoted(keyword) + " takes two operands");
                calls.pop_back();
                ++pos;
            }
        }
    }

    // The program as written, where positions are counted, and the same without its comments,
    // which is read.
    const std::string_view original;
    const std::string text;
    const int firstLine;
    const int firstColumn;
    // Whether positions are given with their line.
    const bool lined;
    std::size_t pos = 0;
    SourceLocator locator{original, Position{firstLine, firstColumn}};
};

// The table a node names; a name that finds none is reported where the node writes it.
const Table& tableNamedAt(Database& database, const SyntaxNode& node) {
    try {
        return database.getTableNamed(node.text);
    } catch (const Exception& e) {
        throw e.placedAt(node.line, node.column);
    }
}

// The report `error`, placed where the program writes `node` unless it has a place already.
std::exception_ptr placedAtNode(const std::exception_ptr& error, const SyntaxNode& node) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        if (e.getFaultLine() > 0) return error;
        return std::make_exception_ptr(e.placedAt(node.line, node.column));
    } catch (...) {
        return error;
    }
}

}  // namespace

bool ExpressionParser::appliesTo(std::string_view line) {
    const std::size_t open = line.find('(');
    // A program of assignments and table names alone ("X = A; X") needs no parenthesis; a line
    // without one was never an expression of the one-operator language.
    if (open == std::string_view::npos) return line.find('=') != std::string_view::npos;
    return line.find_first_of("[=") < open;
}

std::vector<Statement> ExpressionParser::parseProgram(std::string_view text, int firstLine,
                                                      int firstColumn) {
    return ProgramReader(text, firstLine, firstColumn).read();
}

ExpressionParser::ExpressionParser(std::string_view line) {
    std::vector<Statement> statements = parseProgram(line);
    if (statements.size() != 1 || !statements.front().assigned.empty()) {
        throw errors::syntaxError("column 1", "a single expression was expected");
    }
    statement = std::move(statements.front());
}

std::exception_ptr ExpressionParser::firstParameterError(const std::vector<Statement>& statements) {
    for (const Statement& statement : statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.parameter != nullptr && node.parameter->error)
                return placedAtNode(node.parameter->error, node);
        }
    }
    return nullptr;
}

void ExpressionParser::build(Database& database, arbo::BinaryTree<NodeType>& tree) const {
    build(statement, database, tree);
}

void ExpressionParser::build(const Statement& statement, Database& database,
                             arbo::BinaryTree<NodeType>& tree) {
    // A node waiting for its tree node. Nodes leave the stack in text order, so tables are
    // looked up in that order.
    struct Placement {
        std::size_t node;
        TreeSlot slot;
    };
    const std::vector<SyntaxNode>& nodes = statement.nodes;
    std::vector<Placement> pending{{0, {nullptr, true}}};
    while (!pending.empty()) {
        const Placement placement = pending.back();
        pending.pop_back();
        const SyntaxNode& node = nodes[placement.node];
        NodeType value = node.generated ? NodeType(*node.generated)
                         : node.table   ? NodeType(tableNamedAt(database, node))
                                        : NodeType(node.text, node.parameter, node.command);
        value.setPlace(Position{node.line, node.column});
        arbo::Node<NodeType>* placed = placeNode(tree, placement.slot, std::move(value));
        if (node.table) {
            placed->setSterile(true);
            continue;
        }
        const std::vector<TreeSlot> slots = operandSlots(tree, placed, node.operands.size());
        for (std::size_t k = slots.size(); k-- > 0;)
            pending.push_back({node.operands[k], slots[k]});
    }
}

}  // namespace relam
