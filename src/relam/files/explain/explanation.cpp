/*
 * Turns a program into operator trees and fills them by evaluating it. explainProgram first has
 * Planner append every statement's nodes to explanation.nodes, checking each tree's depth before
 * anything runs. It then evaluates the statements one by one: input tables are filled from the
 * database beforehand, and a StepRecorder copies each reported step's table into the next operator
 * of that statement's evaluation order. Last, drawFrom rewires children so that a table naming an
 * earlier assignment is replaced by that assignment's tree where it is first met, and the
 * resulting roots are listed for the pictures.
 */
#include "relam/files/explain/explanation.h"

#include <algorithm>
#include <map>
#include <utility>

#include "errors.h"
#include "evaluationrules.h"
#include "relam/expression/commands.h"

namespace relam {

namespace {

using Kind = ExplainNode::Kind;
using State = ExplainNode::State;

// Replaces whatever the node held with the table's attribute names, its row count and the text of
// its first rows, so recording a node twice keeps only the second table.
void record(ExplainNode& node, const Table& table) {
    node.attributes.clear();
    for (const Attribute& attribute : table.schema().entries())
        node.attributes.push_back(attribute.getSecond());
    node.rows = table.getRowNumber();
    node.firstRows.clear();
    const int width = table.getColumnNumber();
    // At most kExplainedRows rows: a table of 3 rows keeps 3, one of 25 keeps 10.
    const int shown = std::min(node.rows, static_cast<int>(kExplainedRows));
    for (int r = 0; r < shown; ++r) {
        const Data* values = table.rowValues(r);
        std::vector<std::string> row;
        for (int c = 0; c < width; ++c) {
            std::string text;
            values[c].appendTo(text);
            if (text.size() > kExplainedValueBytes) {
                // Cut at a character's first byte, so that the cut text stays UTF-8.
                std::size_t end = kExplainedValueBytes;
                while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
                // If a character occupies bytes 198 to 200, the search finds continuation bytes at
                // 200 and 199, stops at 198 and drops the whole character before the ellipsis.
                text.resize(end);
                text += "…";
            }
            row.push_back(std::move(text));
        }
        node.firstRows.push_back(std::move(row));
    }
}

// The nodes of one statement before it runs: its root, its operators in evaluation order, its
// tables in text order, and for each table the statement whose assignment it names, if any.
struct StatementPlan {
    std::size_t root = 0;
    std::vector<std::size_t> evaluationOrder;
    // Only the tables the user wrote; generated ones are already Done and need no database lookup.
    std::vector<std::size_t> tables;
    std::map<std::size_t, std::size_t> assignmentOf;  // table node -> statement index
    int height = 0;  // with the assignments it names drawn in place
};

// Appends nodes to the shared explanation and hands back their indexes; nodes are only appended,
// so indexes from earlier statements stay valid.
class Planner {
  public:
    explicit Planner(Explanation& explanation) : explanation(explanation) {}

    // `assignments` holds only names assigned by earlier statements, and `earlier` their plans
    // indexed like the statements, so a table can take over the height of the tree it stands for.
    StatementPlan plan(const Statement& statement, int number,
                       const std::map<std::string, std::size_t>& assignments,
                       const std::vector<StatementPlan>& earlier) {
        StatementPlan plan;
        const std::vector<SyntaxNode>& syntax = statement.nodes;
        std::vector<std::size_t> built(syntax.size());
        std::vector<int> heights(syntax.size());
        // Every syntax node comes before its operands, so building from the last one up finds
        // each operand already built.
        for (std::size_t i = syntax.size(); i-- > 0;) {
            const SyntaxNode& written = syntax[i];
            ExplainNode node;
            node.statement = number;
            node.line = written.line;
            node.column = written.column;
            if (written.table) {
                node.kind = Kind::Table;
                node.name = written.text;
                int height = 0;
                if (written.generated) {
                    // A table a rewrite made is known already and names no assignment.
                    record(node, *written.generated);
                    node.state = State::Done;
                    built[i] = add(std::move(node));
                    heights[i] = 0;
                    continue;
                }
                auto assigned = assignments.find(written.text);
                // The table stays a Table node even when it names an assignment; drawFrom decides
                // later whether the assignment's tree goes in its place.
                built[i] = add(std::move(node));
                if (assigned != assignments.end()) {
                    plan.assignmentOf[built[i]] = assigned->second;
                    height = earlier[assigned->second].height;
                }
                heights[i] = height;
                continue;
            }
            node.kind = Kind::Operator;
            // A textbook spelling ("pi", "natural join") is shown by its command's keyword,
            // which the pictures know a symbol for.
            node.keyword = findCommand(written.text) == nullptr && written.command != nullptr
                               ? written.command->keyword
                               : written.text;
            if (written.parameter) node.parameter = written.parameter->text;
            const std::vector<std::size_t>& operands = written.operands;
            // op(A, B, C) is op(A, join(B, C)): the implied nesting operators, innermost first.
            std::size_t right = built[operands.back()];
            int rightHeight = heights[operands.back()];
            // With operands A, B, C this runs once, making join(B, C); with four operands it runs
            // twice, making join(B, join(C, D)). Each implied operator is one level above its
            // taller operand.
            for (std::size_t k = operands.size() - 1; k-- > 1;) {
                ExplainNode nesting;
                nesting.kind = Kind::Operator;
                nesting.keyword = nestingCommand().keyword;
                nesting.implied = true;
                nesting.statement = number;
                nesting.children = {built[operands[k]], right};
                rightHeight = 1 + std::max(heights[operands[k]], rightHeight);
                right = add(std::move(nesting));
            }
            node.children.push_back(built[operands.front()]);
            int height = heights[operands.front()];
            // With a single operand, right is that same operand and must not be added twice.
            if (operands.size() > 1) {
                node.children.push_back(right);
                height = std::max(height, rightHeight);
            }
            // An operator stands one level above its tallest operand: select over a table has
            // height 1.
            heights[i] = height + 1;
            built[i] = add(std::move(node));
        }
        // The first syntax node is the root; the backwards loop builds it last.
        plan.root = built.front();
        plan.height = heights.front();
        explanation.nodes[plan.root].assigned = statement.assigned;
        for (std::size_t i = 0; i < syntax.size(); ++i)
            if (syntax[i].table && !syntax[i].generated) plan.tables.push_back(built[i]);
        plan.evaluationOrder = evaluationOrder(plan.root);
        return plan;
    }

  private:
    std::size_t add(ExplainNode node) {
        explanation.nodes.push_back(std::move(node));
        return explanation.nodes.size() - 1;
    }

    // The operators in the order the evaluator reports them: each one after its operands, a
    // right operand before its left one.
    std::vector<std::size_t> evaluationOrder(std::size_t root) const {
        std::vector<std::size_t> order;
        // Iterative post-order: a node goes back on the stack marked expanded beneath its
        // children, and the last child is popped first, so union(select(R), project(S)) gives
        // project, select, union. Table nodes are left out.
        std::vector<std::pair<std::size_t, bool>> stack{{root, false}};
        while (!stack.empty()) {
            auto [index, expanded] = stack.back();
            stack.pop_back();
            const ExplainNode& node = explanation.nodes[index];
            if (node.kind != Kind::Operator) continue;
            if (expanded) {
                order.push_back(index);
                continue;
            }
            stack.push_back({index, true});
            for (std::size_t child : node.children) stack.push_back({child, false});
        }
        return order;
    }

    Explanation& explanation;
};

// Each reported step is taken as the result of the next operator in `order`; steps past the end
// are ignored, and `next` counts the operators filled so far.
class StepRecorder : public EvaluationObserver {
  public:
    StepRecorder(Explanation& explanation, const std::vector<std::size_t>& order)
        : explanation(explanation), order(order) {}

    void stepEvaluated(const EvaluationStep& step) override {
        if (next >= order.size()) return;
        ExplainNode& node = explanation.nodes[order[next++]];
        record(node, step.result);
        node.state = State::Done;
    }

    // The operator that was being evaluated when the statement failed, if any.
    const std::size_t* pending() const { return next < order.size() ? &order[next] : nullptr; }

  private:
    Explanation& explanation;
    const std::vector<std::size_t>& order;
    std::size_t next = 0;
};

// Puts a tree in the picture from the node at `slot`: a table that names an assignment becomes
// that assignment's tree where first met, and stays a table, marked, afterwards.
void drawFrom(Explanation& explanation, std::size_t& slot, const std::vector<StatementPlan>& plans,
              std::vector<bool>& drawn) {
    // Statement numbers count from 1, hence the minus one. A first meeting overwrites `at`, which
    // is a parent's children entry or the root slot, so the parent now points at the assignment's
    // root; later meetings keep the table and mark it.
    auto place = [&](std::size_t& at) {
        const int statement = explanation.nodes[at].statement;
        const StatementPlan& plan = plans[static_cast<std::size_t>(statement - 1)];
        auto assignment = plan.assignmentOf.find(at);
        if (assignment == plan.assignmentOf.end()) return;
        if (drawn[assignment->second]) {
            explanation.nodes[at].refersToAssignment = true;
        } else {
            drawn[assignment->second] = true;
            at = plans[assignment->second].root;
        }
    };
    place(slot);
    std::vector<std::size_t> stack{slot};
    while (!stack.empty()) {
        const std::size_t index = stack.back();
        stack.pop_back();
        std::vector<std::size_t>& children = explanation.nodes[index].children;
        // Children are rewired before being pushed, so the walk descends into a spliced tree and
        // places its own assignments too; pushing in reverse visits the leftmost child first,
        // which decides where an assignment is first met.
        for (std::size_t& child : children) place(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back(*child);
    }
}

}  // namespace

// An alias gives the keyword of the command it aliases, any other command its own keyword, and an
// unknown keyword comes back unchanged.
std::string canonicalKeyword(const std::string& keyword) {
    const Command* command = findCommand(keyword);
    if (command == nullptr) return keyword;
    return command->aliasOf != nullptr ? command->aliasOf : command->keyword;
}

Explanation explainProgram(const Program& program, Database& database) {
    Explanation explanation;
    explanation.bags = evaluationRules().bags;
    Planner planner(explanation);
    std::vector<StatementPlan> plans;
    std::map<std::string, std::size_t> assignments;
    for (std::size_t k = 0; k < program.statements.size(); ++k) {
        const Statement& statement = program.statements[k];
        plans.push_back(planner.plan(statement, static_cast<int>(k + 1), assignments, plans));
        // Checked while planning, before any statement runs, so a tree too deep to draw leaves the
        // database untouched.
        if (plans.back().height > kMaxExplainedDepth)
            throw errors::treeTooDeep(plans.back().height, kMaxExplainedDepth);
        // Added after planning, so a statement that assigns a name it also reads sees the earlier
        // assignment or the input table; a repeated name points later statements at the newest
        // one.
        if (!statement.assigned.empty()) assignments[statement.assigned] = k;
    }

    std::size_t ran = 0;
    for (; ran < program.statements.size(); ++ran) {
        const StatementPlan& plan = plans[ran];
        explanation.statementRoots.push_back(plan.root);
        bool missing = false;
        // Stops at the first missing table and marks it Failed; tables after it stay NotRun, and
        // the statement is still evaluated, whatever it raises being kept as the failure.
        for (std::size_t index : plan.tables) {
            ExplainNode& table = explanation.nodes[index];
            const Table* found = database.findTable(table.name);
            if (found == nullptr) {
                table.state = State::Failed;
                missing = true;
                break;
            }
            record(table, *found);
            table.state = State::Done;
        }
        StepRecorder recorder(explanation, plan.evaluationOrder);
        try {
            // Each statement runs as a program of its own, so the recorder sees only that
            // statement's steps, while its assignment stays in the database for later statements.
            Table value = evaluateProgram(Program{{program.statements[ran]}}, database, &recorder);
            if (ran + 1 == program.statements.size()) {
                explanation.result = std::move(value);
                explanation.result.setName("result");
            }
        } catch (...) {
            explanation.failure = std::current_exception();
            // With a missing table the failure is already marked on it; otherwise the operator the
            // recorder was waiting for is marked, or the root when every operator had reported.
            if (!missing) {
                const std::size_t* pending = recorder.pending();
                explanation.nodes[pending != nullptr ? *pending : plan.root].state = State::Failed;
            }
            break;
        }
    }

    if (plans.empty()) return explanation;
    // The failed statement when one failed, otherwise the last one; statements after a failure are
    // never drawn.
    const std::size_t last = std::min(ran, plans.size() - 1);
    std::vector<bool> drawn(plans.size(), false);
    // Visits last first, then 0 up to last - 1: with last = 3, k = 3, 2, 1, 0 gives statements 3,
    // 0, 1, 2.
    for (std::size_t k = last + 1; k-- > 0;) {
        // The value's tree first, then the assignments it leaves out, in program order.
        const std::size_t statement = k == last ? last : last - 1 - k;
        // An assignment already spliced into an earlier tree gets no tree of its own.
        if (drawn[statement]) continue;
        drawn[statement] = true;
        std::size_t root = plans[statement].root;
        // root is passed by reference and becomes the assignment's root when the statement only
        // names one.
        drawFrom(explanation, root, plans, drawn);
        explanation.roots.push_back(root);
    }
    return explanation;
}

}  // namespace relam
