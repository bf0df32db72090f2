/*
 * Writes LaTeX in two forms: writeLatexProgram sets each statement as a formula in an align*,
 * built straight from its syntax by ExpressionWriter, and writeLatexTree draws each root of an
 * explanation as a TikZ picture laid out by TikzWriter. Both escape names and values through
 * latexText, look operators up in one symbol table by canonical keyword, and start with the needed
 * preamble as comment lines. ExpressionWriter checks depth when constructed, and TikzWriter
 * measures a tree before placing it.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "errors.h"
#include "evaluationrules.h"
#include "relam/expression/commands.h"
#include "relam/files/displaytext.h"
#include "relam/files/explain/exports.h"

namespace relam {

namespace {

// The preamble both fragments need, as comment lines. pdflatex reads UTF-8, but only the
// characters its fonts have: the escaping below keeps Latin-1 letters (T1 has them) and spells
// every other non-ASCII character as its code.
const char kPreamble[] =
    "% relam LaTeX fragment. It needs in the preamble:\n"
    "%   \\usepackage[T1]{fontenc}\n"
    "%   \\usepackage{amsmath,amssymb}\n"
    "%   \\def\\relamojoin{\\setbox0=\\hbox{$\\bowtie$}\\rule[-.02ex]{.25em}{.4pt}"
    "\\llap{\\rule[\\ht0]{.25em}{.4pt}}}\n"
    "%   \\newcommand{\\leftouterjoin}{\\mathbin{\\relamojoin\\mkern-5.8mu\\bowtie}}\n"
    "%   \\newcommand{\\rightouterjoin}{\\mathbin{\\bowtie\\mkern-5.8mu\\relamojoin}}\n"
    "%   \\newcommand{\\fullouterjoin}{\\mathbin{\\relamojoin\\mkern-5.8mu\\bowtie"
    "\\mkern-5.8mu\\relamojoin}}\n";
// Added after kPreamble, only by the tree writer.
const char kTreePreamble[] = "%   \\usepackage{tikz}\n";

// Text for LaTeX's text mode: the display form of `raw` with every character that LaTeX reads
// as a command, a group, math or a comment spelled as itself.
std::string latexText(const std::string& raw) {
    std::string shown;
    appendDisplayText(shown, raw);
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(shown[i]);
        switch (c) {
            case '\\':
                out += "\\textbackslash{}";
                continue;
            case '{':
                out += "\\{";
                continue;
            case '}':
                out += "\\}";
                continue;
            case '$':
                out += "\\$";
                continue;
            case '&':
                out += "\\&";
                continue;
            case '%':
                out += "\\%";
                continue;
            case '#':
                out += "\\#";
                continue;
            case '_':
                out += "\\_";
                continue;
            case '^':
                out += "\\textasciicircum{}";
                continue;
            case '~':
                out += "\\textasciitilde{}";
                continue;
            case '<':
                out += "\\textless{}";
                continue;
            case '>':
                out += "\\textgreater{}";
                continue;
            case '|':
                out += "\\textbar{}";
                continue;
            case '"':
                out += "\\textquotedbl{}";
                continue;
            case '\'':
                out += "\\textquotesingle{}";
                continue;
            case '`':
                out += "\\textasciigrave{}";
                continue;
            case '-':
                out += "-{}";
                continue;  // no ligatures: "--" stays two dashes
            default:
                break;
        }
        // Plain ASCII left after the cases above is written as it is.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A well-formed sequence (the display form has no other): its code point.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned code = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        // Stops at the end of the text, so a short final sequence reads no further.
        for (std::size_t k = 1; k < length && i + k < shown.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(shown[i + k]) & 0x3F);
        if (code >= 0xA0 && code <= 0xFF) {
            out.append(shown, i, length);
        } else {
            char spelled[32];
            std::snprintf(spelled, sizeof spelled, "\\textbackslash{}u%04X", code);
            out += spelled;
        }
        // Skips the continuation bytes just handled.
        i += length - 1;
    }
    return out;
}

// Wraps in \text so names and parameters inside formulas are set as text, escaped as such.
std::string mathText(const std::string& raw) {
    return "\\text{" + latexText(raw) + "}";
}

// binary decides whether ExpressionWriter writes the operator between its operands or before them.
struct Symbol {
    const char* keyword;
    const char* symbol;
    bool binary;
};

// Keyed by canonical keyword; several keywords share a symbol, and the outer joins use the macros
// from the preamble comment.
constexpr Symbol kSymbols[] = {
    {"project", "\\pi", false},
    {"select", "\\sigma", false},
    {"rename", "\\rho", false},
    {"group", "\\gamma", false},
    {"sort", "\\tau", false},
    {"union", "\\cup", true},
    {"minus", "-", true},
    {"cut", "\\cap", true},
    {"product", "\\times", true},
    {"divide", "\\div", true},
    {"join", "\\bowtie", true},
    {"tetajoin", "\\bowtie", true},
    {"halfjoin", "\\ltimes", true},
    {"semijoin", "\\ltimes", true},
    {"rightsemijoin", "\\rtimes", true},
    {"delta", "\\delta", false},
    {"antijoin", "\\triangleright", true},
    {"leftjoin", "\\leftouterjoin", true},
    {"rightjoin", "\\rightouterjoin", true},
    {"fulljoin", "\\fullouterjoin", true},
};

// Canonicalizes first so an alias finds its command's symbol; an unknown operator gives nullptr.
const Symbol* symbolFor(const std::string& keyword) {
    const std::string canonical = canonicalKeyword(keyword);
    for (const Symbol& symbol : kSymbols)
        if (canonical == symbol.keyword) return &symbol;
    return nullptr;
}

// The operator's symbol with its parameter as a subscript.
std::string symbolWithParameter(const std::string& keyword, const std::string& parameter) {
    const Symbol* symbol = symbolFor(keyword);
    // Without a symbol the keyword is set as an escaped operator name; a parameter becomes a
    // subscript, so select with a>1 gives \sigma_{\text{a\textgreater{}1}}.
    std::string out =
        symbol != nullptr ? symbol->symbol : "\\operatorname{" + latexText(keyword) + "}";
    if (!parameter.empty()) out += "_{" + mathText(parameter) + "}";
    return out;
}

// The expression of one statement, from its syntax: unary operators prefix, binary ones infix,
// an operand that is itself infix in parentheses.
class ExpressionWriter {
  public:
    // Raises errors::treeTooDeep for a statement deeper than kMaxExplainedDepth, which the
    // writer's recursion and TeX's grouping could not take.
    explicit ExpressionWriter(const Statement& statement) : nodes(statement.nodes) {
        // The same depth as Planner's trees without assignments drawn in place: below counts the
        // implied joins over an operand. With three operands A sits 1 below, B and C 2; with four,
        // B 2 and C and D 3.
        std::vector<int> heights(nodes.size(), 0);
        for (std::size_t i = nodes.size(); i-- > 0;) {
            int height = 0;
            const std::vector<std::size_t>& operands = nodes[i].operands;
            for (std::size_t k = 0; k < operands.size(); ++k) {
                // op(A, B, C) is op(A, join(B, C)): the later operands sit under joins.
                const std::size_t below = k == 0 ? 1 : std::min(k, operands.size() - 2) + 1;
                height = std::max(height, heights[operands[k]] + static_cast<int>(below));
            }
            heights[i] = height;
        }
        if (!heights.empty() && heights.front() > kMaxExplainedDepth)
            throw errors::treeTooDeep(heights.front(), kMaxExplainedDepth);
    }

    std::string write(std::size_t index) const {
        const SyntaxNode& node = nodes[index];
        if (node.table) return mathText(node.text);
        const Symbol* symbol = symbolFor(node.text);
        const std::string op =
            symbolWithParameter(node.text, node.parameter ? node.parameter->text : std::string());
        // Prefix form for unary and unknown operators, and for a binary one with fewer than two
        // operands.
        if (symbol == nullptr || !symbol->binary || node.operands.size() < 2)
            return op + "(" + write(node.operands.front()) + ")";
        // op(A, B, C) is op(A, join(B, C)).
        std::string right = operand(node.operands.back());
        for (std::size_t k = node.operands.size() - 1; k-- > 1;)
            right = "(" + operand(node.operands[k]) + " \\bowtie " + right + ")";
        return operand(node.operands.front()) + " " + op + " " + right;
    }

  private:
    std::string operand(std::size_t index) const {
        const SyntaxNode& node = nodes[index];
        const Symbol* symbol = node.table ? nullptr : symbolFor(node.text);
        const bool infix = symbol != nullptr && symbol->binary && node.operands.size() >= 2;
        // Prefix forms carry their own parentheses, so only an infix operand needs new ones: A -
        // (B \cup C).
        return infix ? "(" + write(index) + ")" : write(index);
    }

    const std::vector<SyntaxNode>& nodes;
};

// The operator tree as a TikZ picture laid out here, so that only TikZ itself is needed: each
// subtree takes a band as wide as its widest label or its children's bands side by side, and
// a node stands over the middle of its band.
class TikzWriter {
  public:
    TikzWriter(std::ostream& out, const Explanation& explanation)
        : out(out), explanation(explanation) {}

    // Widths are per picture: measure fills them for the whole tree before place reads them.
    void write(std::size_t root) {
        widths.clear();
        measure(root);
        out << "\\begin{tikzpicture}[every node/.style={draw, align=center, font=\\footnotesize, "
               "inner sep=3pt}]\n";
        place(root, 0.0, 0);
        out << "\\end{tikzpicture}\n";
    }

  private:
    static constexpr double kCharacter = 0.17;  // cm a character takes, about, in footnotesize
    // Lengths in centimetres: kGap is added to every label's width, and kLevel is the vertical
    // distance between levels.
    static constexpr double kGap = 0.4;
    static constexpr double kLevel = 1.9;

    // A table's name is set in text mode, an operator's symbol in math mode; an assigned name
    // precedes either.
    std::string operatorLine(const ExplainNode& node) const {
        std::string line;
        if (!node.assigned.empty()) line += mathText(node.assigned) + " $=$ ";
        if (node.kind == ExplainNode::Kind::Table) return line + latexText(node.name);
        return line + "$" + symbolWithParameter(node.keyword, node.parameter) + "$";
    }

    static std::string countLine(const ExplainNode& node) {
        return node.state == ExplainNode::State::Done ? rowCountText(node.rows)
                                                      : std::string("not evaluated");
    }

    // An estimate from the raw text, not the typeset symbols: the wider of the name line and the
    // attribute line, in characters times kCharacter, plus kGap. The row count line is not
    // measured.
    double labelWidth(const ExplainNode& node) const {
        std::string shown;
        appendDisplayText(shown, node.assigned + " = " + node.keyword + node.name + node.parameter);
        std::size_t longest = displayWidth(shown);
        std::string attributes;
        appendDisplayText(attributes, "(" + attributeListText(node) + ")");
        longest = std::max(longest, displayWidth(attributes));
        return static_cast<double>(longest) * kCharacter + kGap;
    }

    double measure(std::size_t index) {
        const ExplainNode& node = explanation.nodes[index];
        double children = 0;
        for (std::size_t child : node.children) children += measure(child);
        // A band is as wide as its label or its children's bands together: a 1.0 label over
        // children of 0.8 and 0.9 gets 1.7.
        const double width = std::max(labelWidth(node), children);
        widths[index] = width;
        return width;
    }

    void place(std::size_t index, double left, int level) {
        const ExplainNode& node = explanation.nodes[index];
        const double width = widths[index];
        char position[64];
        // The node stands over the middle of its band, kLevel lower for each level.
        std::snprintf(position, sizeof position, "(%.2f,%.2f)", left + width / 2, -kLevel * level);
        out << "\\node (n" << index << ") at " << position << " {" << operatorLine(node) << "\\\\"
            << latexText("(" + attributeListText(node) + ")") << "\\\\" << countLine(node)
            << "};\n";
        double children = 0;
        for (std::size_t child : node.children) children += widths[child];
        // Children are centred in the band: a band of 3.0 at 0 with children of 0.8 and 0.9 starts
        // them at 0.65.
        double start = left + (width - children) / 2;
        for (std::size_t child : node.children) {
            place(child, start, level + 1);
            // The child is placed first, so its named node n<index> exists when the edge refers to
            // it.
            out << "\\draw (n" << index << ".south) -- (n" << child << ".north);\n";
            start += widths[child];
        }
    }

    std::ostream& out;
    const Explanation& explanation;
    std::map<std::size_t, double> widths;
};

}  // namespace

void writeLatexProgram(std::ostream& out, const Program& program) {
    out << kPreamble << "\\begin{align*}\n";
    for (std::size_t k = 0; k < program.statements.size(); ++k) {
        const Statement& statement = program.statements[k];
        // The & is the alignment point, so the equals signs line up, and a statement with no
        // assignment starts at it.
        if (!statement.assigned.empty()) out << mathText(statement.assigned) << " ";
        out << "&";
        if (!statement.assigned.empty()) out << "= ";
        out << ExpressionWriter(statement).write(0);
        // No line break after the last statement.
        out << (k + 1 < program.statements.size() ? " \\\\\n" : "\n");
    }
    out << "\\end{align*}\n";
    // Reads the rules in force now, as no explanation is at hand here.
    if (evaluationRules().bags) out << "\\noindent\\textit{" << kBagsNote << "}\n";
}

void writeLatexTree(std::ostream& out, const Explanation& explanation) {
    out << kPreamble << kTreePreamble;
    for (std::size_t root : explanation.roots) {
        // A fresh writer and picture for each root, separated by a blank line.
        TikzWriter(out, explanation).write(root);
        out << "\n";
    }
    if (explanation.bags) out << "\\noindent\\textit{" << kBagsNote << "}\n";
}

}  // namespace relam
