/*
 * Writes an explanation as a Graphviz DOT digraph, with one box per node labelled by its name,
 * operator, attributes and row count, and an edge to each child. Nodes are visited depth first
 * from the roots with an explicit stack.
 */
#include <string>

#include "relam/files/displaytext.h"
#include "relam/files/explain/exports.h"

namespace relam {

namespace {

// The inside of a DOT quoted string: the display form, with the quote and the backslash (which
// starts DOT's own escapes, such as \N and \l) escaped.
std::string dotText(const std::string& raw) {
    std::string shown;
    appendDisplayText(shown, raw);
    std::string out;
    for (char c : shown) {
        // This escaping runs after the display form because that form keeps backslashes, which DOT
        // would read as its own escapes.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string nodeLabel(const ExplainNode& node) {
    std::string label;
    if (!node.assigned.empty()) label += dotText(node.assigned) + " = ";
    label += dotText(nodeOperatorText(node, false));
    if (node.implied) label += " (implied)";
    // The "\\n" pieces are added outside dotText, so they reach DOT as its line-break escape.
    label += "\\n(" + dotText(attributeListText(node)) + ")\\n";
    label += node.state == ExplainNode::State::Done ? rowCountText(node.rows) : "not evaluated";
    return label;
}

}  // namespace

void writeDot(std::ostream& out, const Explanation& explanation) {
    out << "digraph relam {\n"
           "  node [shape=box, fontname=\"Helvetica\"];\n";
    if (explanation.bags) out << "  label=\"" << kBagsNote << "\";\n  labelloc=t;\n";
    std::vector<std::size_t> stack(explanation.roots.rbegin(), explanation.roots.rend());
    while (!stack.empty()) {
        const std::size_t index = stack.back();
        stack.pop_back();
        const ExplainNode& node = explanation.nodes[index];
        out << "  n" << index << " [label=\"" << nodeLabel(node) << "\"";
        if (node.kind == ExplainNode::Kind::Table) out << ", style=rounded";
        if (node.state == ExplainNode::State::Failed) out << ", color=red, penwidth=2";
        out << "];\n";
        for (std::size_t child : node.children) out << "  n" << index << " -> n" << child << ";\n";
        // Children are pushed in reverse so that the first child is popped, and written, first.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            stack.push_back(*child);
    }
    out << "}\n";
}

}  // namespace relam
