#include "relam/expression/textbookparser.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "errors.h"
#include "exception.h"
#include "relam/expression/commands.h"
#include "relam/expression/lexer.h"

namespace relam {

namespace {

// Deeper nesting than this is refused, so that reading stays within the call stack. Textbook
// expressions nest a few levels; the bracketed language reads any depth without recursion.
constexpr int kDeepestNesting = 100;

// Whether brackets of any kind nest deeper than `deepest` in `text`, found without recursion,
// so that a text the bracketed language refused for being unclosed ten thousand levels deep
// costs the notation no descent at all.
bool bracketsNestDeeperThan(std::string_view text, int deepest) {
    int depth = 0;
    for (char c : text) {
        if (c == '(' || c == '[' || c == '{') {
            if (++depth > deepest) return true;
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An expression as read, before it is laid out as a statement's nodes.
struct Expr {
    bool table = false;
    std::string text;
    const Command* command = nullptr;
    std::shared_ptr<const Parameter> parameter;
    std::vector<std::unique_ptr<Expr>> operands;
    Position at;
};

// The unary operators: symbols and words (lower case) and the command each stands for.
struct UnarySpelling {
    const char* spelling;
    const char* keyword;
};
const UnarySpelling kUnary[] = {
    {"π", "project"},       {"pi", "project"},   {"project", "project"}, {"\\project", "project"},
    {"σ", "select"},        {"sigma", "select"}, {"select", "select"},   {"\\select", "select"},
    {"ρ", "rename"},        {"β", "rename"},     {"rho", "rename"},      {"rename", "rename"},
    {"\\rename", "rename"}, {"γ", "group"},      {"gamma", "group"},     {"group", "group"},
    {"\\aggr", "group"},    {"τ", "sort"},       {"tau", "sort"},        {"sort", "sort"},
    {"δ", "delta"},         {"∂", "delta"},      {"delta", "delta"},     {"limit", "limit"},
};

bool isUnarySpelling(const std::string& spelling) {
    for (const UnarySpelling& u : kUnary) {
        if (spelling == u.spelling) return true;
    }
    return false;
}

// The binary operators: each spelling is one to three words or one symbol.
struct BinarySpelling {
    const char* spelling;  // words separated by one blank, lower case
    const char* keyword;
    int level;  // 2, 3 or 4 (see textbookparser.h)
};
const BinarySpelling kBinary[] = {
    {"×", "product", 2},
    {"⨯", "product", 2},
    {"x", "product", 2},
    {"*", "product", 2},
    {"cross join", "product", 2},
    {"\\cross", "product", 2},
    {"⋈", "⋈", 2},
    {"⨝", "⋈", 2},
    {"join", "⋈", 2},
    {"natural join", "⋈", 2},
    {"inner join", "⋈", 2},
    {"\\join", "⋈", 2},
    {"⟕", "leftjoin", 2},
    {"⧑", "leftjoin", 2},
    {"left join", "leftjoin", 2},
    {"left outer join", "leftjoin", 2},
    {"⟖", "rightjoin", 2},
    {"⧒", "rightjoin", 2},
    {"right join", "rightjoin", 2},
    {"right outer join", "rightjoin", 2},
    {"⟗", "fulljoin", 2},
    {"⧓", "fulljoin", 2},
    {"full join", "fulljoin", 2},
    {"full outer join", "fulljoin", 2},
    {"⋉", "halfjoin", 2},
    {"left semi join", "halfjoin", 2},
    {"semijoin", "halfjoin", 2},
    {"⋊", "rightsemijoin", 2},
    {"right semi join", "rightsemijoin", 2},
    {"rightsemijoin", "rightsemijoin", 2},
    {"▷", "antijoin", 2},
    {"⊳", "antijoin", 2},
    {"anti join", "antijoin", 2},
    {"anti semi join", "antijoin", 2},
    {"antijoin", "antijoin", 2},
    {"÷", "divide", 2},
    {"/", "divide", 2},
    {"divide", "divide", 2},
    {"∩", "cut", 3},
    {"intersect", "cut", 3},
    {"\\intersect", "cut", 3},
    {"∪", "union", 4},
    {"union", "union", 4},
    {"\\union", "union", 4},
    {"−", "minus", 4},
    {"-", "minus", 4},
    {"∖", "minus", 4},
    {"\\", "minus", 4},
    {"minus", "minus", 4},
    {"except", "minus", 4},
    {"\\diff", "minus", 4},
};

// Every word that is a keyword of the notation: never a name unless quoted.
bool isKeywordWord(const std::string& word) {
    for (const UnarySpelling& u : kUnary) {
        if (word == u.spelling) return true;
    }
    for (const BinarySpelling& b : kBinary) {
        std::string_view s = b.spelling;
        if (s.substr(0, s.find(' ')) == word) return true;
    }
    return false;
}

// The functions of values, lower case: a word among them before "(" calls it.
bool isFunctionWord(const std::string& word) {
    for (const char* f : {"lower", "upper", "length", "substr", "abs", "round", "coalesce"}) {
        if (word == f) return true;
    }
    return false;
}

const std::pair<const char*, const char*> kRelations[] = {
    {"=", "="},  {"==", "="},  {"≠", "!="}, {"!=", "!="}, {"<>", "!="}, {"<", "<"},
    {"≤", "<="}, {"<=", "<="}, {">", ">"},  {"≥", ">="},  {">=", ">="},
};

class TextbookReader {
  public:
    TextbookReader(std::string_view text, int firstLine, int firstColumn)
        : source(text),
          lexer(text, Position{firstLine, firstColumn}),
          lined(firstLine != 1 || firstColumn != 1 || text.find('\n') != std::string_view::npos) {
        advance();
    }

    std::vector<Statement> read() {
        if (bracketsNestDeeperThan(source, kDeepestNesting))
            fail("the expression is nested too deeply");
        std::vector<Statement> statements;
        for (;;) {
            while (isSymbol(";") || current.kind == TokenKind::LineEnd) advance();
            if (current.kind == TokenKind::End) break;
            statements.push_back(readStatement());
            if (!isSymbol(";") && current.kind != TokenKind::LineEnd &&
                current.kind != TokenKind::End)
                fail("text after the expression");
        }
        if (statements.empty()) fail("no expression");
        return statements;
    }

    // Reads the statements as read() does, noting the offset of each ";" that ends one, until
    // one does not read: `cuts.unread` is where that one starts (the text's size when all do).
    // A fault leaves `cuts` as far as the reading came.
    void findEnds(StatementEnds& cuts) {
        cuts.unread = 0;
        if (bracketsNestDeeperThan(source, kDeepestNesting)) return;
        for (;;) {
            while (isSymbol(";") || current.kind == TokenKind::LineEnd) {
                if (isSymbol(";")) cuts.ends.push_back(current.offset);
                advance();
            }
            if (current.kind == TokenKind::End) {
                cuts.unread = source.size();
                return;
            }
            cuts.unread = current.offset;
            readStatement();
            if (!isSymbol(";") && current.kind != TokenKind::LineEnd &&
                current.kind != TokenKind::End)
                return;
        }
    }

    // Whether the reading failed on a textbook form used wrongly, a report worth showing.
    bool hinted() const { return hint; }

  private:
    // As the bracketed language's reports: "column N" in a program of one line, "line L,
    // column N" in one of several or in a part of a longer text.
    [[noreturn]] void fail(const std::string& what) const {
        throw errors::syntaxErrorAtToken(where(), what, slipWindow())
            .placedAt(current.at.line, current.at.column);
    }

    std::string where() const {
        const std::string column = std::to_string(current.at.column);
        return lined ? "line " + std::to_string(current.at.line) + ", column " + column
                     : "column " + column;
    }

    // The text at the current token, long enough to show a slip of two characters ("&&"),
    // which the lexer reads as two tokens.
    std::string slipWindow() const {
        return std::string(
            lexer.source().substr(current.offset, std::max<std::size_t>(current.text.size(), 2)));
    }

    void advance() {
        readUpTo = current.offset + current.text.size();
        current = lexer.next();
        if (current.kind == TokenKind::Bad) {
            const std::string doubled = quoteBetweenLetters();
            if (doubled.empty()) fail("a quote or a comment is not closed");
            hint = true;
            throw errors::quoteWrittenOnce(where(), "a quote is not closed", doubled)
                .placedAt(current.at.line, current.at.column);
        }
    }

    // When a text is left open at the current token and an earlier text closes between two
    // letters ("'O'Brien'"), that word with its quote written twice ("O''Brien"), the likely
    // text meant; empty otherwise.
    std::string quoteBetweenLetters() const {
        const std::string_view text = lexer.source();
        if (current.offset >= text.size() || text[current.offset] != kTextQuote) return {};
        const auto letter = [&text](std::size_t k) {
            return std::isalpha(static_cast<unsigned char>(text[k])) != 0;
        };
        for (std::size_t k = current.offset; k-- > 1;) {
            if (text[k] != kTextQuote || k + 1 >= text.size() || !letter(k - 1) || !letter(k + 1))
                continue;
            std::size_t from = k;
            while (from > 0 && letter(from - 1)) --from;
            std::size_t to = k + 1;
            while (to < text.size() && letter(to)) ++to;
            return std::string(text.substr(from, k - from)) + "''" +
                   std::string(text.substr(k + 1, to - k - 1));
        }
        return {};
    }

    bool isSymbol(std::string_view s) const {
        return current.kind == TokenKind::Symbol && current.text == s;
    }
    bool isWord(std::string_view lowerWord) const {
        return current.kind == TokenKind::Word && lower(current.text) == lowerWord;
    }
    void expectSymbol(std::string_view s) {
        if (!isSymbol(s)) fail("expected '" + std::string(s) + "'");
        advance();
    }

    // A saved reading position, to try a reading and go back.
    struct Mark {
        std::size_t pos;
        long depth;
        Token token;
        std::size_t readUpTo;
    };
    Mark mark() const { return {lexer.mark(), lexer.nesting(), current, readUpTo}; }
    void restore(const Mark& m) {
        lexer.restore(m.pos, m.depth);
        current = m.token;
        readUpTo = m.readUpTo;
    }

    // Where a parameter's text starts: at the current token.
    struct Span {
        std::size_t from;
        Position at;
    };
    Span spanStart() const { return {current.offset, current.at}; }

    // The parameter of `kind` that the source from `start` up to the last token read wrote as
    // `text`. Its reports stand where the source writes it: at the part that does not fit when
    // `text` is the source as written, at the parameter's start when the reading rewrote it
    // (symbols for words, blanks).
    Parameter parameterAt(ParameterKind kind, const std::string& text, const Span& start,
                          std::size_t to) const {
        if (text.empty()) return readParameter(kind, text);
        to = std::max(to, start.from);
        const std::string_view written = lexer.source().substr(start.from, to - start.from);
        if (asOneLine(written) == text) {
            SourceLocator locator(written, start.at);
            return readParameter(kind, text, locator);
        }
        Parameter parameter = readParameter(kind, text);
        parameter.at = start.at;
        if (parameter.error) {
            try {
                std::rethrow_exception(parameter.error);
            } catch (const Exception& e) {
                if (e.getFaultLine() <= 0)
                    parameter.error =
                        std::make_exception_ptr(e.placedAt(start.at.line, start.at.column));
            }
        }
        return parameter;
    }

    Statement readStatement() {
        Statement statement;
        statement.line = current.at.line;
        statement.column = current.at.column;
        if (current.kind == TokenKind::Word || current.kind == TokenKind::QuotedName) {
            const Mark start = mark();
            const std::string name =
                current.kind == TokenKind::Word ? std::string(current.text) : current.value;
            advance();
            if (isSymbol("=") || isSymbol(":=") || isSymbol("←") || isSymbol("<-") ||
                isSymbol(":-")) {
                advance();
                statement.assigned = name;
            } else {
                restore(start);
            }
        }
        std::unique_ptr<Expr> expr = readLevel(4, 0);
        layOut(*expr, statement.nodes);
        return statement;
    }

    // Lays the expression out in text order: a node before its operands.
    static void layOut(Expr& expr, std::vector<SyntaxNode>& nodes) {
        std::vector<std::pair<Expr*, std::size_t>> pending{{&expr, SIZE_MAX}};
        while (!pending.empty()) {
            auto [e, parent] = pending.back();
            pending.pop_back();
            const std::size_t index = nodes.size();
            SyntaxNode node;
            node.table = e->table;
            node.text = e->text;
            node.command = e->command;
            node.parameter = e->parameter;
            node.line = e->at.line;
            node.column = e->at.column;
            nodes.push_back(std::move(node));
            if (parent != SIZE_MAX) nodes[parent].operands.push_back(index);
            for (std::size_t k = e->operands.size(); k-- > 0;)
                pending.push_back({e->operands[k].get(), index});
        }
        // Operands were pushed last first: put each node's list back in operand order.
        for (SyntaxNode& node : nodes) std::sort(node.operands.begin(), node.operands.end());
    }

    // The binary operator at the current token, of the given level, if there is one; on a match
    // the tokens of its spelling are read, and `written` holds them as written, one blank apart.
    const BinarySpelling* readBinary(int level, std::string& written) {
        const Mark start = mark();
        for (const BinarySpelling& b : kBinary) {
            if (b.level != level) continue;
            restore(start);
            written.clear();
            std::string_view spelling = b.spelling;
            bool matched = true;
            while (!spelling.empty()) {
                const std::size_t blank = spelling.find(' ');
                const std::string_view part = spelling.substr(0, blank);
                const bool word = current.kind == TokenKind::Word && lower(current.text) == part;
                const bool symbol = current.kind == TokenKind::Symbol && current.text == part;
                if (!word && !symbol) {
                    matched = false;
                    break;
                }
                written += (written.empty() ? "" : " ") + std::string(current.text);
                advance();
                spelling = blank == std::string_view::npos ? std::string_view()
                                                           : spelling.substr(blank + 1);
            }
            if (matched) return &b;
        }
        restore(start);
        return nullptr;
    }

    std::unique_ptr<Expr> readLevel(int level, int nesting) {
        if (nesting > kDeepestNesting) fail("the expression is nested too deeply");
        if (level == 1) return readUnary(nesting);
        std::unique_ptr<Expr> left = readLevel(level - 1, nesting);
        for (;;) {
            const Position at = current.at;
            std::string written;
            const BinarySpelling* op = readBinary(level, written);
            if (op == nullptr) return left;
            std::string condition;
            bool hasCondition = false;
            Span conditionStart = spanStart();
            std::size_t conditionEnd = 0;
            if (level == 2) {
                hasCondition = readJoinCondition(condition, conditionStart, conditionEnd);
                if (!hasCondition) refuseBareNameCondition(written);
            }
            std::unique_ptr<Expr> right = readLevel(level - 1, nesting);
            auto node = std::make_unique<Expr>();
            const Command* command = findCommand(op->keyword);
            if (hasCondition) {
                // The product and the semi-join of the one-operator language take no condition:
                // with one they are the theta join and the full language's semi-join.
                const std::string_view keyword = op->keyword;
                if (keyword == "product") command = findCommand("⋈");
                if (keyword == "halfjoin") command = findCommand("semijoin");
                if (command->parameter != ParameterKind::Condition)
                    fail("'" + written + "' takes no condition");
            }
            node->command = command;
            // The operator as written names the step in a trace, unless the reading changed it:
            // a product or a semi-join given a condition.
            node->text = command == findCommand(op->keyword) ? written : command->keyword;
            node->at = at;
            node->parameter = std::make_shared<const Parameter>(
                parameterAt(node->command->parameter, hasCondition ? condition : "", conditionStart,
                            conditionEnd));
            node->operands.push_back(std::move(left));
            node->operands.push_back(std::move(right));
            left = std::move(node);
        }
    }

    // A θ-join's condition after its operator: subscripted, in brackets, or bare when what
    // follows it can start an operand.
    bool readJoinCondition(std::string& condition, Span& conditionStart, std::size_t& end) {
        if (isSymbol("_{") || isSymbol("[")) {
            const std::string close = isSymbol("_{") ? "}" : "]";
            advance();
            conditionStart = spanStart();
            condition = readCondition();
            end = readUpTo;
            expectSymbol(close);
            return true;
        }
        const Mark start = mark();
        conditionStart = spanStart();
        try {
            std::string bare = readCondition();
            if (!bare.empty() && startsOperand()) {
                condition = std::move(bare);
                end = readUpTo;
                return true;
            }
        } catch (const Exception&) {
        }
        restore(start);
        return false;
    }

    // Whether the current token can start an operand: a name, a "(", a unary operator; a word
    // that spells a binary operator in any case ("JOIN") is none.
    // A single name between a join and an operand ("R ⋈ S T") may be a bare condition or a
    // relation: no reading is safe, so it is reported, with the bracketed form.
    void refuseBareNameCondition(const std::string& op) {
        if (current.kind != TokenKind::Word || isKeywordWord(lower(current.text))) return;
        const Mark start = mark();
        const std::string name(current.text);
        advance();
        // "T join[c] S" and "S ⟕ (P)" go on with a binary operator, not a call.
        const bool operandFollows = startsOperand() && !spellsBinary();
        restore(start);
        if (!operandFollows) return;
        hint = true;
        fail("'" + name + "' after '" + op +
             "' may be a condition or a relation: write the condition in brackets, '" + op + "[" +
             name + "]', or the operands in parentheses");
    }

    // Whether the current token starts a binary operator's spelling, in any case.
    bool spellsBinary() const {
        if (current.kind != TokenKind::Word && current.kind != TokenKind::Symbol) return false;
        const std::string spelling =
            current.kind == TokenKind::Word ? lower(current.text) : std::string(current.text);
        for (const BinarySpelling& b : kBinary) {
            const std::string_view s = b.spelling;
            if (s.substr(0, s.find(' ')) == spelling) return true;
        }
        return false;
    }

    bool startsOperand() {
        if (current.kind == TokenKind::QuotedName || isSymbol("(")) return true;
        if (current.kind != TokenKind::Word && current.kind != TokenKind::Symbol) return false;
        const std::string spelling =
            current.kind == TokenKind::Word ? lower(current.text) : std::string(current.text);
        for (const UnarySpelling& u : kUnary) {
            if (spelling == u.spelling) return true;
        }
        // A relation, named as readPrimary reads it ("X" is one, "x" the product).
        if (current.kind == TokenKind::Word && !isKeywordWord(std::string(current.text)))
            return true;
        // A call of the bracketed language: "join[](R, S)", "×(R, S)".
        if (findCommand(std::string(current.text)) == nullptr) return false;
        const Mark start = mark();
        advance();
        const bool call = isSymbol("(") || isSymbol("[");
        restore(start);
        return call;
    }

    std::unique_ptr<Expr> readUnary(int nesting) {
        if (nesting > kDeepestNesting) fail("the expression is nested too deeply");
        const Position at = current.at;
        if (current.kind == TokenKind::Word || current.kind == TokenKind::Symbol) {
            const std::string written(current.text);
            // The call form keeps its exact keywords.
            const Command* exact = findCommand(written);
            if (exact != nullptr) {
                const Mark start = mark();
                advance();
                if ((isSymbol("[") && !bareOperandAfterBrackets(*exact, written)) ||
                    (isSymbol("(") && !conditionInParentheses(*exact)))
                    return readCall(exact, written, at, nesting);
                restore(start);
            }
            const std::string spelling = current.kind == TokenKind::Word ? lower(written) : written;
            for (const UnarySpelling& u : kUnary) {
                if (spelling != u.spelling) continue;
                advance();
                // "Project[a](R)" is the call form with a keyword in the wrong case, which the
                // call form does not take; "pi[a](R)" is the notation's bracketed parameter,
                // "SELECT (a = 1) R" a condition in parentheses and "DELTA (R)" the operand of
                // an operator that takes no parameter.
                if (exact == nullptr && findCommand(spelling) != nullptr &&
                    (isSymbol("[") ||
                     (isSymbol("(") && spelling != "select" && spelling != "delta")))
                    fail("'" + written + "' is no keyword of the call form");
                return readUnaryOperator(u, written, at, nesting);
            }
        }
        return readPrimary(nesting);
    }

    // Whether the "[" at the current token opens the bracketed parameter of a unary operator of
    // the notation whose operand follows bare ("σ[age > 20] S"), rather than the parameter of
    // a call, which a "(" follows ("σ[age > 20](S)"). The keywords of the one-operator
    // language keep their call form, where "project[a] S" is a call missing its "(".
    bool bareOperandAfterBrackets(const Command& command, const std::string& written) {
        if (command.operands != 1 || command.inOperatorCall || !isUnarySpelling(written))
            return false;
        const Mark start = mark();
        int depth = 0;
        bool bare = false;
        try {
            while (current.kind != TokenKind::End) {
                if (isSymbol("[")) ++depth;
                if (isSymbol("]") && --depth == 0) {
                    advance();
                    bare = !isSymbol("(") && startsOperand();
                    break;
                }
                advance();
            }
        } catch (const Exception&) {
            // A text left open: the call form's reading reports it.
        }
        restore(start);
        return bare;
    }

    // Whether the "(" at the current token opens a selection's condition rather than the
    // operand of its call: "σ (city = 'Paris') (S)", where an operand follows the parenthesis.
    bool conditionInParentheses(const Command& command) {
        if (command.parameter != ParameterKind::Condition || command.operands != 1) return false;
        const Mark start = mark();
        int depth = 0;
        bool operandFollows = false;
        try {
            while (current.kind != TokenKind::End) {
                if (isSymbol("(")) ++depth;
                if (isSymbol(")") && --depth == 0) {
                    advance();
                    operandFollows = startsOperand() && !spellsBinary();
                    break;
                }
                advance();
            }
        } catch (const Exception&) {
            // A text left open: the call form's reading reports it.
        }
        restore(start);
        return operandFollows;
    }

    // A call keyword[param](operand, ...), as the bracketed language writes it.
    std::unique_ptr<Expr> readCall(const Command* command, const std::string& written, Position at,
                                   int nesting) {
        std::string parameter;
        Span parameterStart = spanStart();
        std::size_t parameterEnd = 0;
        if (isSymbol("[")) {
            parameter = rawUntilClose("]", parameterStart, parameterEnd);
            if (!parameter.empty() && command->parameter == ParameterKind::None)
                fail("'" + written + "' takes no parameter");
        }
        expectSymbol("(");
        auto node = std::make_unique<Expr>();
        node->command = command;
        node->text = written;
        node->at = at;
        node->parameter = std::make_shared<const Parameter>(
            parameterAt(command->parameter, parameter, parameterStart, parameterEnd));
        std::vector<std::unique_ptr<Expr>> operands;
        operands.push_back(readLevel(4, nesting + 1));
        while (isSymbol(",")) {
            advance();
            operands.push_back(readLevel(4, nesting + 1));
        }
        expectSymbol(")");
        if (command->operands == 1 && operands.size() != 1)
            fail("'" + written + "' takes one operand");
        if (command->operands == 2 && operands.size() < 2)
            fail("'" + written + "' takes two operands");
        // More than two operands nest on the right under the nesting command.
        while (operands.size() > 2) {
            auto nested = std::make_unique<Expr>();
            nested->command = &nestingCommand();
            nested->text = nested->command->keyword;
            nested->parameter =
                std::make_shared<const Parameter>(readParameter(nested->command->parameter, ""));
            nested->at = operands[operands.size() - 2]->at;
            nested->operands.push_back(std::move(operands[operands.size() - 2]));
            nested->operands.push_back(std::move(operands.back()));
            operands.pop_back();
            operands.back() = std::move(nested);
        }
        node->operands = std::move(operands);
        return node;
    }

    // The text with its line ends as blanks, as a parameter of the bracketed language reads.
    static std::string asOneLine(std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        return out;
    }

    // The text up to the closer matching the opener at the current token, which is read; the
    // closer is read too. Brackets nest. `start` and `end` tell where the text stands in the
    // source.
    std::string rawUntilClose(const std::string& close, Span& start, std::size_t& end) {
        const std::string open(current.text);
        const std::size_t from = current.offset + current.text.size();
        int depth = 1;
        advance();
        for (;;) {
            if (current.kind == TokenKind::End) fail("missing '" + close + "'");
            if (isSymbol(open) || (open == "_{" && isSymbol("{"))) ++depth;
            if (isSymbol(close) && --depth == 0) break;
            advance();
        }
        // As the bracketed language reads it: line ends are blanks, the ends trimmed.
        const std::string text = asOneLine(lexer.source().substr(from, current.offset - from));
        advance();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        const std::size_t last = text.find_last_not_of(" \t");
        start = {from + first, lexer.positionOf(from + first)};
        end = from + last + 1;
        return text.substr(first, last - first + 1);
    }

    std::unique_ptr<Expr> readUnaryOperator(const UnarySpelling& u, const std::string& written,
                                            Position at, int nesting) {
        const std::string keyword = u.keyword;
        std::string parameter;
        const bool enclosed = isSymbol("_{") || isSymbol("[");
        Span parameterStart = spanStart();
        std::size_t parameterEnd = 0;
        if (enclosed) {
            const std::string close = isSymbol("_{") ? "}" : "]";
            advance();
            parameterStart = spanStart();
            parameter = readUnaryParameter(keyword, true);
            parameterEnd = readUpTo;
            expectSymbol(close);
        } else if (!keyword.empty() && keyword != "delta") {
            parameter = readUnaryParameter(keyword, false);
            parameterEnd = readUpTo;
        }
        // The operand may stand on the next line: the statement cannot end before it.
        while (current.kind == TokenKind::LineEnd) advance();
        if (current.kind == TokenKind::End) {
            hint = true;
            fail("the operand of '" + written + "' is missing");
        }
        std::unique_ptr<Expr> operand = readUnary(nesting + 1);
        auto node = std::make_unique<Expr>();
        node->command = findCommand(keyword);
        node->text = written;
        node->at = at;
        node->parameter = std::make_shared<const Parameter>(
            parameterAt(node->command->parameter, parameter, parameterStart, parameterEnd));
        node->operands.push_back(std::move(operand));
        return node;
    }

    std::string readUnaryParameter(const std::string& keyword, bool enclosed) {
        if (keyword == "select") return readCondition();
        if (keyword == "project") return readNames();
        if (keyword == "sort") return readSortKeys();
        if (keyword == "group") return readGrouping();
        if (keyword == "limit") return readRowCount();
        if (keyword == "delta") return std::string();
        return readRenaming(enclosed);
    }

    // A name, perhaps qualified (R.a), perhaps quoted.
    std::string readName() {
        if (current.kind == TokenKind::QuotedName) {
            std::string name = current.value;
            advance();
            return name;
        }
        if (current.kind != TokenKind::Word) fail("expected a name");
        std::string name(current.text);
        advance();
        while (isSymbol(".")) {
            advance();
            if (current.kind != TokenKind::Word) fail("expected a name after '.'");
            name += "." + std::string(current.text);
            advance();
        }
        return name;
    }

    // Names, or computed columns "value -> name".
    std::string readNames() {
        std::string names;
        for (;;) {
            names += readValue(0);
            if (isSymbol("->") || isSymbol("→")) {
                advance();
                names += " -> " + readName();
            }
            if (!isSymbol(",")) return names;
            advance();
            names += ", ";
        }
    }

    std::string readSortKeys() {
        std::string keys;
        for (;;) {
            keys += readName();
            if (isWord("asc") || isWord("desc")) {
                keys += " " + lower(current.text);
                advance();
            }
            if (!isSymbol(",")) return keys;
            keys += ", ";
            advance();
        }
    }

    // A number of rows, which limit reads (and refuses when it is no whole number).
    std::string readRowCount() {
        std::string count;
        if (isSymbol("-")) {
            count = "-";
            advance();
        }
        if (current.kind != TokenKind::Number) fail("expected the number of rows to keep");
        count += std::string(current.text);
        advance();
        return count;
    }

    // "a, b; sum(c) -> x", radb's "a, b: sum(c) -> x", a mixed list "a, SUM(c) -> x" or no
    // grouping attributes, "; sum(c) -> x".
    std::string readGrouping() {
        std::vector<std::string> keys;
        std::vector<std::string> aggregates;
        // "; count(*) -> n": no grouping attributes, one group of all the rows. A grouping needs
        // an operand, so this ";" cannot end the statement.
        if (isSymbol(";")) advance();
        for (;;) {
            const std::string name = readName();
            if (isSymbol("(")) {
                advance();
                std::string argument;
                if (isSymbol("*")) {
                    argument = "*";
                    advance();
                } else {
                    const bool distinct = isWord("distinct");
                    if (distinct) advance();
                    argument = readValue(0);
                    // count(1) counts rows.
                    if (!distinct && std::all_of(argument.begin(), argument.end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c));
                        }))
                        argument = "*";
                    if (distinct) argument = "distinct " + argument;
                }
                expectSymbol(")");
                std::string output;
                if (isSymbol("->") || isSymbol("→")) {
                    advance();
                    output = readName();
                } else {
                    // radb names an aggregate after its function and argument.
                    output = lower(name) + (argument == "*" ? "" : "_" + argument);
                }
                aggregates.push_back(lower(name) + "(" + argument + ") -> " + output);
            } else {
                keys.push_back(name);
            }
            if (isSymbol(",") || isSymbol(";") || isSymbol(":")) {
                advance();
                continue;
            }
            break;
        }
        std::string text;
        for (std::size_t k = 0; k < keys.size(); ++k) text += (k > 0 ? ", " : "") + keys[k];
        text += "; ";
        for (std::size_t k = 0; k < aggregates.size(); ++k)
            text += (k > 0 ? ", " : "") + aggregates[k];
        return text;
    }

    // "T", "T(x, y)" (the relation and its attributes in order), "a -> x, b -> y", "x <- a",
    // the arrows → ← ➡, radb's "T: *" and "T: x, y". Outside brackets, "T (R)" is the relation
    // T of the operand R: a list in parentheses is the attributes' only when an operand follows
    // it. "x/a" is passed on as written, for the rename to refuse with both arrows.
    std::string readRenaming(bool enclosed) {
        std::string first = readName();
        if (isSymbol(":")) {
            advance();
            if (isSymbol("*")) {
                advance();
                return first;
            }
            return first + "(" + readNames() + ")";
        }
        if (isSymbol("(")) {
            const Mark start = mark();
            advance();
            if (current.kind == TokenKind::Word || current.kind == TokenKind::QuotedName) {
                try {
                    std::string names = readNames();
                    if (isSymbol(")")) {
                        advance();
                        if (enclosed || startsOperand()) return first + "(" + names + ")";
                    }
                } catch (const Exception&) {
                }
            }
            restore(start);
            return first;
        }
        if (isSymbol("/")) {
            advance();
            return first + "/" + readName();
        }
        if (!(isSymbol("->") || isSymbol("→") || isSymbol("➡") || isSymbol("<-") || isSymbol("←")))
            return first;
        std::string text;
        for (;;) {
            const bool right = isSymbol("->") || isSymbol("→") || isSymbol("➡");
            if (!right && !(isSymbol("<-") || isSymbol("←"))) fail("expected an arrow");
            advance();
            const std::string second = readName();
            text += right ? first + " -> " + second : second + " -> " + first;
            if (!isSymbol(",")) return text;
            advance();
            text += ", ";
            first = readName();
        }
    }

    // A condition, as the bracketed language writes it.
    std::string readCondition() {
        if (isWord("true")) {
            advance();
            return std::string();
        }
        std::string condition = readOr();
        // "a > 1 && b < 2": another language's "and". The reading fails at it, and its report,
        // which says so, is the one to show.
        if (isSymbol("&") && slipWindow() == "&&") hint = true;
        return condition;
    }

    std::string readOr() {
        std::string text = readAnd();
        while (isWord("or") || isSymbol("∨")) {
            advance();
            text += " or " + readAnd();
        }
        return text;
    }

    std::string readAnd() {
        std::string text = readNot();
        while (isWord("and") || isSymbol("∧")) {
            advance();
            text += " and " + readNot();
        }
        return text;
    }

    std::string readNot() {
        // A run of negations is counted, not descended into: a program may hold any number.
        std::string nots;
        while (isWord("not") || isSymbol("¬") || isSymbol("!")) {
            advance();
            nots += "not ";
        }
        if (!nots.empty()) return nots + readNegated();
        return readNegated();
    }

    std::string readNegated() {
        if (isSymbol("(")) {
            // A condition in parentheses, or a comparison whose value starts with one:
            // "(a + 1) * 2 > 3".
            const Mark start = mark();
            try {
                advance();
                std::string inner = readOr();
                expectSymbol(")");
                return "(" + inner + ")";
            } catch (const Exception&) {
                const std::exception_ptr asCondition = std::current_exception();
                restore(start);
                try {
                    return readComparison();
                } catch (const Exception&) {
                    std::rethrow_exception(asCondition);
                }
            }
        }
        return readComparison();
    }

    // A value expression, written again in the bracketed language's form: its tokens apart.
    std::string readValue(int nesting) {
        std::string text = readSum(nesting);
        while (isSymbol("||")) {
            advance();
            text += " || " + readSum(nesting);
        }
        return text;
    }

    std::string readSum(int nesting) {
        std::string text = readProduct(nesting);
        while (isSymbol("+") || isSymbol("-")) {
            const std::string op(current.text);
            advance();
            text += " " + op + " " + readProduct(nesting);
        }
        return text;
    }

    std::string readProduct(int nesting) {
        std::string text = readSigned(nesting);
        while (isSymbol("*") || isSymbol("/") || isSymbol("%")) {
            const std::string op(current.text);
            advance();
            text += " " + op + " " + readSigned(nesting);
        }
        return text;
    }

    std::string readSigned(int nesting) {
        if (nesting > kDeepestNesting) fail("the value is nested too deeply");
        if (isSymbol("-") || isSymbol("+")) {
            const std::string sign(current.text);
            advance();
            if (current.kind == TokenKind::Number) {
                std::string number = sign + std::string(current.text);
                advance();
                return number;
            }
            return sign + "(" + readSigned(nesting + 1) + ")";
        }
        return readOperand(nesting);
    }

    std::string readOperand(int nesting) {
        if (current.kind == TokenKind::Text) {
            std::string text = "'" + current.value + "'";
            // A quote inside the text is doubled again, as conditions read it.
            std::string escaped;
            for (std::size_t i = 1; i + 1 < text.size(); ++i) {
                escaped += text[i];
                if (text[i] == '\'') escaped += '\'';
            }
            advance();
            return "'" + escaped + "'";
        }
        if (current.kind == TokenKind::Number) {
            std::string number(current.text);
            advance();
            return number;
        }
        if (isSymbol("(")) {
            advance();
            std::string inner = readValue(nesting + 1);
            expectSymbol(")");
            return "(" + inner + ")";
        }
        if (current.kind == TokenKind::Word && isFunctionWord(lower(current.text))) {
            const std::string function = lower(current.text);
            advance();
            if (isSymbol("(")) {
                advance();
                std::string call = function + "(" + readValue(nesting + 1);
                while (isSymbol(",")) {
                    advance();
                    call += ", " + readValue(nesting + 1);
                }
                expectSymbol(")");
                return call + ")";
            }
            // A name that is also a function's.
            std::string name = function;
            while (isSymbol(".")) {
                advance();
                if (current.kind != TokenKind::Word) fail("expected a name after '.'");
                name += "." + std::string(current.text);
                advance();
            }
            return name;
        }
        if (current.kind == TokenKind::Word && isKeywordWord(lower(current.text)) && !isWord("x"))
            fail("a name like a keyword is written in double quotes");
        return readName();
    }

    std::string readComparison() {
        const std::string left = readValue(0);
        if (isWord("is")) {
            advance();
            bool negated = false;
            if (isWord("not")) {
                negated = true;
                advance();
            }
            if (!isWord("null")) fail("expected 'null'");
            advance();
            return left + (negated ? " is not null" : " is null");
        }
        std::string negated;
        if (isWord("not")) {
            advance();
            negated = "not ";
            if (!isWord("like") && !isWord("ilike") && !isWord("in") && !isWord("between"))
                fail("expected 'like', 'ilike', 'in' or 'between' after 'not'");
        }
        if (isWord("like") || isWord("ilike")) {
            const std::string word = lower(current.text);
            advance();
            return left + " " + negated + word + " " + readValue(0);
        }
        if (isWord("in")) {
            advance();
            expectSymbol("(");
            std::string list = readValue(0);
            while (isSymbol(",")) {
                advance();
                list += ", " + readValue(0);
            }
            expectSymbol(")");
            return left + " " + negated + "in (" + list + ")";
        }
        if (isWord("between")) {
            advance();
            const std::string low = readValue(0);
            if (!isWord("and") && !isSymbol("∧")) fail("expected 'and' in 'between'");
            advance();
            return left + " " + negated + "between " + low + " and " + readValue(0);
        }
        if (!negated.empty()) fail("expected a comparison");
        for (const auto& [symbol, relation] : kRelations) {
            if (isSymbol(symbol)) {
                advance();
                return left + " " + relation + " " + readValue(0);
            }
        }
        fail("expected a comparison");
    }

    std::unique_ptr<Expr> readPrimary(int nesting) {
        const Position at = current.at;
        if (isSymbol("(")) {
            advance();
            std::unique_ptr<Expr> inner = readLevel(4, nesting + 1);
            expectSymbol(")");
            return inner;
        }
        // Where an operand stands, a word is a name unless it is a keyword as written: "X" is
        // a relation, "x" the product, which a relation of that name escapes by quotes.
        if (current.kind == TokenKind::QuotedName ||
            (current.kind == TokenKind::Word && !isKeywordWord(std::string(current.text)))) {
            auto node = std::make_unique<Expr>();
            node->table = true;
            node->text =
                current.kind == TokenKind::Word ? std::string(current.text) : current.value;
            node->at = at;
            advance();
            return node;
        }
        if (current.kind == TokenKind::Word)
            fail("'" + std::string(current.text) +
                 "' is a keyword: a relation of that name is written \"" +
                 std::string(current.text) + "\"");
        fail("expected a relation");
    }

    std::string_view source;  // the whole text, for the depth of its brackets
    Lexer lexer;
    const bool lined;  // whether reports name the line
    Token current;
    std::size_t readUpTo = 0;  // the end of the last token read
    bool hint = false;
};

bool plainName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

}  // namespace

std::vector<Statement> parseTextbook(std::string_view text, int firstLine, int firstColumn,
                                     bool* hint) {
    TextbookReader reader(text, firstLine, firstColumn);
    try {
        return reader.read();
    } catch (const Exception&) {
        if (hint != nullptr) *hint = reader.hinted();
        throw;
    }
}

StatementEnds findStatementEnds(std::string_view text) {
    StatementEnds cuts;
    try {
        TextbookReader reader(text, 1, 1);
        reader.findEnds(cuts);
    } catch (const Exception&) {
        // The statement that does not read: the ends before it stand.
    }
    return cuts;
}

bool holdsTheNotation(std::string_view text) {
    Lexer lexer(text);
    for (Token token = lexer.next(); token.kind != TokenKind::End && token.kind != TokenKind::Bad;
         token = lexer.next()) {
        if (token.kind == TokenKind::Word && isKeywordWord(lower(token.text))) return true;
        if (token.kind != TokenKind::Symbol) continue;
        for (const UnarySpelling& u : kUnary) {
            if (token.text == u.spelling) return true;
        }
        for (const BinarySpelling& b : kBinary) {
            // The ASCII symbols ("-", "*", "/") stand in names of the bracketed language.
            if (token.text == b.spelling && static_cast<unsigned char>(token.text[0]) >= 0x80)
                return true;
        }
    }
    return false;
}

bool namesTheNotation(const std::vector<Statement>& statements) {
    for (const Statement& statement : statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table && !plainName(node.text) && holdsTheNotation(node.text)) return true;
        }
    }
    return false;
}

bool namesAnOddTable(const std::vector<Statement>& statements) {
    for (const Statement& statement : statements) {
        for (const SyntaxNode& node : statement.nodes) {
            // "my-table" and "R/S" name tables as they always did; "S - SP" and "S⋈SP" hold
            // the notation's operators.
            if (node.table && !plainName(node.text) &&
                (node.text.find_first_of(" \t\r\n") != std::string::npos ||
                 holdsTheNotation(node.text)))
                return true;
        }
    }
    return false;
}

}  // namespace relam
