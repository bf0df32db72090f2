/*
 * Writes an explanation as one HTML page: the program text, an optional bags note and error
 * report, one nested list per root, then a hidden section with each node's table, and a script
 * that shows a section when its node is clicked. PageWriter::tree must run for every root before
 * results, since tree collects the node indexes that results writes sections for. Text from the
 * program or the tables goes through htmlText or htmlLines.
 */
#include <string>

#include "relam/files/displaytext.h"
#include "relam/files/explain/exports.h"

namespace relam {

namespace {

// Text for an HTML element or a quoted attribute: the display form, with the characters that
// HTML reads as markup as character references.
std::string htmlText(const std::string& raw) {
    // Escaping follows the display form, so it applies to exactly what is shown; the single quote
    // is escaped too, so the text fits inside either kind of quoted attribute.
    std::string shown;
    appendDisplayText(shown, raw);
    std::string out;
    for (char c : shown) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Text of several lines for a <pre>: each line as htmlText makes it, the line ends kept.
std::string htmlLines(const std::string& raw) {
    std::string out;
    std::size_t start = 0;
    // The <= lets a last line with no newline, or the empty one after a trailing newline, be
    // handled: "a\nb" gives "a", a newline and "b"; "a\n" gives "a" and a newline, then nothing;
    // an empty text gives nothing.
    while (start <= raw.size()) {
        std::size_t end = raw.find('\n', start);
        if (end == std::string::npos) end = raw.size();
        // A carriage return ending a line is dropped, so CRLF text shows no stray characters.
        std::size_t stop = end > start && raw[end - 1] == '\r' ? end - 1 : end;
        out += htmlText(raw.substr(start, stop - start));
        if (end < raw.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

// The page loads nothing: the policy forbids every fetch, and its style and script are inline.
const char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>relam: the evaluation of a program</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #222; }
pre.program { background: #f4f4f4; padding: .6em; white-space: pre-wrap; }
pre.report { background: #fde8e8; border-left: 4px solid #c00; padding: .6em; }
.tree { overflow-x: auto; padding-bottom: 1em; }
.tree ul { position: relative; display: flex; justify-content: center; margin: 0; padding: 20px 0 0 0; }
.tree li { list-style: none; position: relative; padding: 20px 6px 0 6px; text-align: center; }
.tree li::before, .tree li::after { content: ''; position: absolute; top: 0; right: 50%; width: 50%; height: 20px; border-top: 1px solid #888; }
.tree li::after { right: auto; left: 50%; border-left: 1px solid #888; }
.tree li:only-child::before, .tree li:only-child::after { display: none; }
.tree li:only-child { padding-top: 0; }
.tree li:first-child::before, .tree li:last-child::after { border: 0 none; }
.tree li:last-child::before { border-right: 1px solid #888; }
.tree ul ul::before { content: ''; position: absolute; top: 0; left: 50%; height: 20px; border-left: 1px solid #888; }
.tree > ul { padding-top: 0; }
button.node { font: inherit; background: #eef3fb; border: 1px solid #7a93c0; border-radius: 4px; padding: .3em .6em; cursor: pointer; }
button.node.table { background: #f3f3f3; border-color: #999; border-radius: 12px; }
button.node.chosen { outline: 3px solid #f0a000; }
button.node.failed { background: #fde8e8; border: 2px solid #c00; }
button.node.notrun { opacity: .5; }
.op { font-family: monospace; font-weight: bold; }
.meta { display: block; font-size: .8em; color: #555; }
table { border-collapse: collapse; margin: .4em 0; }
th, td { border: 1px solid #bbb; padding: .2em .6em; text-align: left; font-family: monospace; }
th { background: #eee; }
td.null { color: #888; font-style: italic; }
</style>
</head>
<body>
<h1>relam: the evaluation of a program</h1>
)";

// Shows the section whose id is "table-" plus the clicked button's data-node and outlines that
// button; on load it chooses the failed node, or else the first node.
const char kScript[] = R"(<script>
(function () {
  var buttons = document.querySelectorAll('button.node');
  function choose(id) {
    document.querySelectorAll('section.result').forEach(function (s) { s.hidden = s.id !== 'table-' + id; });
    buttons.forEach(function (b) { b.classList.toggle('chosen', b.dataset.node === id); });
  }
  buttons.forEach(function (b) { b.addEventListener('click', function () { choose(b.dataset.node); }); });
  var first = document.querySelector('button.node.failed') || buttons[0];
  if (first) choose(first.dataset.node);
})();
</script>
)";

class PageWriter {
  public:
    PageWriter(std::ostream& out, const Explanation& explanation)
        : out(out), explanation(explanation) {}

    void tree(std::size_t index) {
        const ExplainNode& node = explanation.nodes[index];
        std::string classes = "node";
        if (node.kind == ExplainNode::Kind::Table) classes += " table";
        if (node.state == ExplainNode::State::Failed) classes += " failed";
        if (node.state == ExplainNode::State::NotRun) classes += " notrun";
        // data-node and id carry the node's index, the same number results puts in the section id
        // the script looks for.
        out << "<li><button type=\"button\" class=\"" << classes << "\" data-node=\"" << index
            << "\" id=\"node-" << index << "\"";
        if (node.line > 0)
            out << " title=\"line " << node.line << ", column " << node.column << "\"";
        out << "><span class=\"op\">" << label(node) << "</span><span class=\"meta\">" << meta(node)
            << "</span></button>";
        if (!node.children.empty()) {
            out << "<ul>";
            for (std::size_t child : node.children) tree(child);
            out << "</ul>";
        }
        out << "</li>\n";
        // Recorded after its children, so the sections come in post-order, operands before their
        // operator.
        tables.push_back(index);
    }

    void results() {
        for (std::size_t index : tables) {
            const ExplainNode& node = explanation.nodes[index];
            out << "<section class=\"result\" id=\"table-" << index << "\" hidden>\n<h3>"
                << label(node) << "</h3>\n<p>" << meta(node);
            // With 25 rows and 10 kept the line ends "25 rows, the first 10 shown"; nodes not Done
            // have no row count to qualify.
            if (node.state == ExplainNode::State::Done &&
                static_cast<std::size_t>(node.rows) > node.firstRows.size())
                out << ", the first " << node.firstRows.size() << " shown";
            out << "</p>\n";
            // Only a Done node gets a table; a failed or unevaluated one keeps just its status
            // line.
            if (node.state == ExplainNode::State::Done) {
                out << "<table>\n<tr>";
                for (const std::string& attribute : node.attributes)
                    out << "<th>" << htmlText(attribute) << "</th>";
                out << "</tr>\n";
                for (const std::vector<std::string>& row : node.firstRows) {
                    out << "<tr>";
                    for (const std::string& value : row)
                        out << "<td>" << htmlText(value) << "</td>";
                    out << "</tr>\n";
                }
                out << "</table>\n";
            }
            out << "</section>\n";
        }
    }

  private:
    // Every user-written part is escaped here, so callers insert the result as markup.
    static std::string label(const ExplainNode& node) {
        std::string text;
        if (!node.assigned.empty()) text += htmlText(node.assigned) + " = ";
        text += htmlText(nodeOperatorText(node, false));
        if (node.implied) text += " (implied)";
        if (node.refersToAssignment) text += " (drawn before)";
        return text;
    }

    static std::string meta(const ExplainNode& node) {
        switch (node.state) {
            case ExplainNode::State::Done:
                // Only the attribute list needs escaping; the row count text is a number and a
                // fixed word.
                return "(" + htmlText(attributeListText(node)) + ") " + rowCountText(node.rows);
            case ExplainNode::State::Failed:
                return "failed";
            case ExplainNode::State::NotRun:
                break;
        }
        return "not evaluated";
    }

    std::ostream& out;
    const Explanation& explanation;
    std::vector<std::size_t> tables;
};

}  // namespace

void writeHtml(std::ostream& out, const Explanation& explanation, const std::string& programText,
               const std::string& report) {
    // The page keeps a fixed order: head, program, optional bags note and error, trees, table
    // sections, script.
    out << kHead << "<h2>Program</h2>\n<pre class=\"program\">" << htmlLines(programText)
        << "</pre>\n";
    if (explanation.bags) out << "<p class=\"mode\">" << htmlText(kBagsNote) << "</p>\n";
    if (!report.empty()) {
        out << "<h2>Error</h2>\n<pre class=\"report\">" << htmlLines(report) << "</pre>\n";
    }
    out << "<h2>Operator tree</h2>\n<p>Click a node to see its table.</p>\n";
    // One writer across all roots, so the table sections cover the nodes of every tree.
    PageWriter page(out, explanation);
    for (std::size_t root : explanation.roots) {
        out << "<div class=\"tree\"><ul>\n";
        page.tree(root);
        out << "</ul></div>\n";
    }
    out << "<h2>Table</h2>\n";
    page.results();
    // The script comes after every button and section, so its queries find them when it runs.
    out << kScript << "</body>\n</html>\n";
}

}  // namespace relam
