#pragma once

#include <string>
#include <vector>

namespace relam {

// One line of the shell's list of operators: a command's keyword, its aliases and an example
// of its use over the tables S(sid, name, city), P(pid, pname) and SP(sid, pid, qty).
struct OperatorExample {
    std::string keyword;
    std::vector<std::string> aliases;
    const char* example;  // empty for a command that has none written yet
};

// Every command of the command table with its aliases and example, in the table's order.
std::vector<OperatorExample> operatorExamples();

}  // namespace relam
