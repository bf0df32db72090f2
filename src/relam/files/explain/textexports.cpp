/*
 * Renders an Explanation as an indented text tree with one line per node, starting at the first
 * root and descending through each node's children in order. writeTextTree builds a TextTree that
 * uses either box-drawing or ASCII connectors. draw recurses with two prefixes: one for the node's
 * own line and one that its children extend. The operator, attribute and row-count texts are also
 * public helpers.
 */
#include <string>

#include "relam/files/displaytext.h"
#include "relam/files/explain/exports.h"

namespace relam {

namespace {

// True when every byte is below 0x80, so an empty text counts as ASCII.
bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

struct TreeLines {
    const char* branch;
    const char* lastBranch;
    const char* stem;
    const char* gap;
};

// Each connector piece is four columns wide, so nested levels line up under one another.
constexpr TreeLines kBoxLines{"├── ", "└── ", "│   ", "    "};
constexpr TreeLines kAsciiLines{"|-- ", "`-- ", "|   ", "    "};

class TextTree {
  public:
    TextTree(std::ostream& out, const Explanation& explanation, bool ascii)
        : out(out),
          explanation(explanation),
          ascii(ascii),
          lines(ascii ? kAsciiLines : kBoxLines) {}

    // The last child gets the corner and a blank gap beneath it, and the others get a branch and a
    // vertical stem. So under a root with children A and B, A's line starts "├── " and A's
    // descendants start "│   ", while B's line starts "└── " and B's descendants start "    ".
    void draw(std::size_t index, const std::string& prefix, const std::string& childPrefix) {
        const ExplainNode& node = explanation.nodes[index];
        std::string line = prefix;
        if (!node.assigned.empty()) {
            appendDisplayText(line, node.assigned);
            line += " = ";
        }
        appendDisplayText(line, nodeOperatorText(node, ascii));
        if (node.implied) line += " (implied)";
        if (node.refersToAssignment) line += " (drawn above)";
        line += "  (";
        appendDisplayText(line, attributeListText(node));
        line += ") ";
        // Only a node in the Done state shows a row count.
        line += node.state == ExplainNode::State::Done ? rowCountText(node.rows) : "not evaluated";
        out << line << '\n';
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const bool last = i + 1 == node.children.size();
            draw(node.children[i], childPrefix + (last ? lines.lastBranch : lines.branch),
                 childPrefix + (last ? lines.gap : lines.stem));
        }
    }

  private:
    std::ostream& out;
    const Explanation& explanation;
    bool ascii;
    TreeLines lines;
};

}  // namespace

// A table shows its name. Any other node shows its keyword, replaced by canonicalKeyword in ASCII
// mode when it holds a non-ASCII byte, followed by any parameter in brackets: keyword "select"
// with parameter "a" gives "select[a]".
std::string nodeOperatorText(const ExplainNode& node, bool ascii) {
    if (node.kind == ExplainNode::Kind::Table) return node.name;
    std::string text = node.keyword;
    if (ascii && !isAscii(text)) text = canonicalKeyword(text);
    if (!node.parameter.empty()) text += "[" + node.parameter + "]";
    return text;
}

std::string rowCountText(int rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

std::string attributeListText(const ExplainNode& node) {
    std::string text;
    for (std::size_t i = 0; i < node.attributes.size(); ++i) {
        if (i > 0) text += ", ";
        text += node.attributes[i];
    }
    return text;
}

void writeTextTree(std::ostream& out, const Explanation& explanation, bool ascii) {
    // Only the first root is drawn, and with no root nothing is written, not even the bags note.
    if (explanation.roots.empty()) return;
    TextTree(out, explanation, ascii).draw(explanation.roots.front(), "", "");
    if (explanation.bags) out << kBagsNote << '\n';
}

}  // namespace relam
