// The shell over standard input with a host that only echoes: each statement is written back
// as "= TEXT (line L, column C)", a statement "fail" raises, and each command names its call.
// It lets the terminal side (prompts, line editing, history) be tried under a real terminal.
#include <iostream>
#include <string>
#include <vector>

#include "cli/shell.h"
#include "cli/terminal/standardinput.h"
#include "exception.h"

namespace {

class EchoHost : public relam::cli::ShellHost {
  public:
    void evaluate(const std::string& statement, int line, int column, std::ostream& out) override {
        if (statement == "fail") throw Exception("Echo", "void evaluate()", "Asked to fail!");
        out << "= " << statement << " (line " << line << ", column " << column << ")\n";
    }
    void listTables(std::ostream& out) override { out << "listTables\n"; }
    void showSchema(const std::string& name, std::ostream& out) override {
        out << "showSchema " << name << "\n";
    }
    void load(const std::string& file) override { std::cout << "load " << file << "\n"; }
    void setFormat(relam::OutputFormat format) override {
        std::cout << "setFormat " << relam::outputFormatName(format) << "\n";
    }
    void setTrace(bool on) override { std::cout << "setTrace " << (on ? "on" : "off") << "\n"; }
    void switchBags(bool on, std::ostream&) override {
        std::cout << "switchBags " << (on ? "on" : "off") << "\n";
    }
    void drop(const std::string& name, std::ostream& out) override {
        out << "drop " << name << "\n";
    }
    void reload(const std::string& file, std::ostream& out) override {
        out << "reload " << file << "\n";
    }
    std::vector<std::string> completionWords() override { return {"select", "suppliers"}; }
};

}  // namespace

int main() {
    EchoHost host;
    std::unique_ptr<relam::cli::LineReader> input = relam::cli::openStandardInput();
    return relam::cli::runShell(host, *input, std::cout, std::cerr);
}
