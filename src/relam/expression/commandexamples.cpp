/*
 * Builds the shell's list of operators from the command table in one pass. Each command's own
 * keyword opens an entry that carries its example, and each alias row is appended to the entry
 * whose keyword it names. allCommands places an alias's row after its command's row, so the entry
 * already exists when the alias is met.
 */
#include "relam/expression/commandexamples.h"

#include <cstring>

#include "relam/expression/commands.h"

namespace relam {

namespace {

// A linear search of a fixed table by exact keyword. Keywords without a row here, such as
// "semijoin", "delta" and "limit", fall through to the empty string, which OperatorExample reads
// as no example written yet.
const char* exampleOf(const char* keyword) {
    static const struct {
        const char* keyword;
        const char* example;
    } kExamples[] = {
        {"rename", "rename[sid -> id](S), rename[T](S)"},
        {"project", "project[name, city](S)"},
        {"select", "select[city = 'Paris' and sid > 2](S)"},
        {"product", "product(S, P)"},
        {"union", "union(project[city](S), project[city](S))"},
        {"minus", "minus(project[sid](S), project[sid](SP))"},
        {"divide", "divide(project[sid, pid](SP), project[pid](P))"},
        {"cut", "cut(project[sid](S), project[sid](SP))"},
        {"join", "join(S, SP)"},
        {"tetajoin", "tetajoin[S.sid < SP.sid](S, SP)"},
        {"halfjoin", "halfjoin(S, SP)"},
        {"antijoin", "antijoin(S, SP)"},
        {"leftjoin", "leftjoin(S, SP)"},
        {"rightjoin", "rightjoin(S, SP)"},
        {"fulljoin", "fulljoin(S, SP)"},
        {"group", "group[city; count(*) -> n](S)"},
        {"sort", "sort[city, name](S)"},
    };
    for (const auto& entry : kExamples) {
        if (std::strcmp(entry.keyword, keyword) == 0) return entry.example;
    }
    return "";
}

}  // namespace

std::vector<OperatorExample> operatorExamples() {
    std::vector<OperatorExample> examples;
    for (const Command& command : allCommands()) {
        if (command.aliasOf == nullptr) {
            examples.push_back({command.keyword, {}, exampleOf(command.keyword)});
            continue;
        }
        // The bow tie's row carries aliasOf "join", so "⋈" ends up among join's aliases rather
        // than as an entry of its own.
        for (OperatorExample& entry : examples) {
            if (entry.keyword == command.aliasOf) entry.aliases.push_back(command.keyword);
        }
    }
    return examples;
}

}  // namespace relam
