// libFuzzer target: one whole run of relam over the fuzzer's bytes, in memory. The bytes are the
// input file: the run reads them, parses and evaluates the expression and writes the result file
// (the copy of the input, then the result table) to a string, or renders the report of the
// Exception it raised. Anything else is a finding: a crash, a sanitizer report, an exception of
// another type, a hang, a result file that is not the input followed by a table "result", or a
// run that reads the input in blocks (copying it as it goes) and ends otherwise than one that
// reads it whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "binarytree.h"
#include "evaluationrules.h"
#include "exception.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/solution.h"
#include "relam/files/textcursor.h"
#include "relam/files/textformat.h"
#include "relam/model/database.h"
#include "safepointer.h"

namespace {

// Each input is bounded so that a run stays quick; its evaluation is bounded separately below,
// since a few bytes can name one table many times: join(B,B,B,...,C) nests products of B.
constexpr std::size_t kMaxInputBytes = 512;

// The most cells an evaluation may make: some 10 MB of values, well within the fuzzer's memory
// and a fraction of a second even under the sanitizers.
constexpr double kMaxCells = 250000;

// An upper bound on the cells of every table that evaluating the tree makes. No operator yields
// more rows than the product of its operands' row counts, each counted as at least 2 (a union
// of two one-row tables has two rows), nor more columns than its operands together; so the
// leaves, one per mention of a table, bound them all.
double cellBound(const arbo::BinaryTree<relam::NodeType>& tree) {
    double rows = 1;
    double columns = 1;
    std::vector<const arbo::Node<relam::NodeType>*> pending;
    if (tree.getRoot() != nullptr) pending.push_back(tree.getRoot());
    while (!pending.empty()) {
        const arbo::Node<relam::NodeType>* node = pending.back();
        pending.pop_back();
        if (node->getValue().isTable()) {
            relam::Table table = node->getValue().getTable();
            rows *= std::max(2, table.getRowNumber());
            columns += table.getColumnNumber();
        }
        if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
    }
    return rows * columns;
}

void fail(const char* what, const std::string& output) {
    std::fprintf(stderr, "%s; the result file was:\n%s\n", what, output.c_str());
    std::abort();
}

// A result file is the input's text, one more line end, then the heading line of a table named
// "result" and, at its end, the empty line that closes the table.
void checkResultFile(const std::string& input, const std::string& output) {
    std::string prefix = input + "\n";
    if (output.compare(0, prefix.size(), prefix) != 0)
        fail("the copy of the input differs", output);
    std::string table = output.substr(prefix.size());
    if (table.compare(0, 7, "result(") != 0) fail("no heading line of \"result\"", output);
    if (table.size() < 9 || table.compare(table.size() - 2, 2, "\n\n") != 0)
        fail("the table does not end with an empty line", output);
}

// One run over `text` as its input file, with the Solution's share of the handle taken and
// returned as in a run of the program. The text is read whole when `blockBytes` is 0, else
// `blockBytes` at a time with the copy written as it is read, as the program reads a file.
// Returns the result file or the report of the Exception raised; the empty text when the
// evaluation is skipped.
std::string run(const std::string& text, std::size_t blockBytes) {
    SafePointer<relam::Database> handle;
    relam::Database& db = handle.getData();
    db.setName("Velmorand_2006_osz");
    std::ostringstream output;
    std::ostringstream copy;
    try {
        std::string expression;
        if (blockBytes == 0) {
            expression = relam::readInput(std::make_shared<const std::string>(text), db);
            copy << text;
        } else {
            std::istringstream input(text);
            relam::TextCursor cursor(input, copy, blockBytes);
            expression = relam::readInput(cursor, db);
            if (copy.str() != text) fail("the copy made while reading differs", copy.str());
        }
        relam::Solution solution(&handle, expression);
        // An input whose evaluation could legitimately need more memory than the fuzzer
        // grants is read and parsed, not evaluated.
        if (cellBound(solution.getTree()) > kMaxCells) return std::string();
        solution.execute();
        // The result file of a named input: the copy of the input, then the result table.
        output << copy.str() << '\n';
        relam::writeTable(output, db.getTableNamed("result"));
        checkResultFile(text, output.str());
    } catch (const Exception& e) {
        // A failed read stops where it failed, so its copy is the part of the input read.
        if (blockBytes != 0 && text.compare(0, copy.str().size(), copy.str()) != 0)
            fail("the copy made while reading differs", copy.str());
        output.str(std::string());
        output << e << std::endl;
    }
    handle.freePointer();
    return output.str();
}

}  // namespace

// Each input is run twice: read whole, and read in blocks whose size the input's length picks,
// so that block boundaries fall everywhere; both runs must give the same result file or report.
// It is run once more with tables as bags (--bags), whose repeated rows every operator keeps:
// that run may answer otherwise, but must end as cleanly. The cell bound holds for bags too (a
// union of bags has m + n rows, within the bound's product).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInputBytes) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string whole = run(text, 0);
    std::string inBlocks = run(text, 1 + size % 13);
    if (inBlocks != whole)
        fail("reading in blocks gives another result than reading whole", inBlocks);
    relam::EvaluationRules bags;
    bags.bags = true;
    relam::ScopedEvaluationRules scope(bags);
    run(text, 0);
    return 0;
}
