#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "cli/commandline.h"
#include "cli/failurereport.h"
#include "cli/standarddescriptors.h"
#include "cli/terminal/standardinput.h"
#include "cli/workbench.h"
#include "relam/expression/solution.h"
#include "relam/files/scribe.h"
#include "relam/files/unfinishedfile.h"
#include "relam/model/database.h"
#include "safepointer.h"

namespace {

// The usage line, for a command line of the file form that is not `relam <input> <output>`.
void help() {
    std::cout << relam::cli::kFileFormUsage << std::endl;
}

// Windows consoles close with the program, so a run started from Explorer waits for a key;
// elsewhere the terminal stays and nothing waits.
void pause() {
#ifdef _WIN32
    std::system("PAUSE");
#endif
}

// The memory a run needs before it can allocate and fail safely: far more than the buffers of
// the six standard streams (three of BUFSIZ chars, three of BUFSIZ wide chars) and the C++
// library's reserve for raising exceptions.
constexpr std::size_t kSpareBytes = std::size_t{1} << 20;

// One run: reads `input`, evaluates its expression and writes the result to `output` (empty
// names mean standard input and standard output). Returns the exit status: 0 when the result
// was written, 1 when a failure was reported instead.
//
// The database is shared by the run, the Scribe and the Solution, each holding one share of
// its handle; it is destroyed when the last share is returned, before the run returns.
int run(const std::string& input, const std::string& output) {
    // Owned here only so that the handle itself is freed at exit; its shares decide when the
    // database goes.
    auto handle = std::make_unique<SafePointer<relam::Database>>();
    SafePointer<relam::Database>* d = handle.get();
    d->getData().setName("Velmorand_2006_osz");
    relam::Scribe scribe(d);

    int status = relam::cli::runReportingFailures(std::cout, [&] {
        scribe.beginSave(output);
        scribe.load(input);
        relam::Solution solution(d, scribe.getExpression());
        solution.execute();
        scribe.save(output);
        return 0;
    });
    d->freePointer();
    return status;
}

// The forms other than the file form: their usage errors, help, version, and runs.
int runWorkbenchForm(const std::variant<relam::cli::Invocation, relam::cli::UsageError>& parsed) {
    using relam::cli::Form;
    if (const auto* error = std::get_if<relam::cli::UsageError>(&parsed)) {
        relam::cli::writeUsage(std::cerr, error->problem);
        return 2;
    }
    const auto& invocation = std::get<relam::cli::Invocation>(parsed);
    if (invocation.form == Form::Help) {
        relam::cli::writeHelp(std::cout);
        std::cout.flush();
        return 0;
    }
    if (invocation.form == Form::Version) {
        std::cout << "relam " << RELAM_VERSION << std::endl;
        return 0;
    }
    std::unique_ptr<relam::cli::LineReader> shellInput;
    if (invocation.form == Form::Shell) shellInput = relam::cli::openStandardInput();
    int status = relam::cli::runWorkbench(invocation, shellInput.get(), std::cout, std::cerr);
    std::cout.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A result file opened while descriptor 1 or 2 is closed would take its number and receive
    // what is meant for the terminal.
    if (!relam::cli::openStandardDescriptors()) return 1;
    // Raising std::bad_alloc takes memory too, from a reserve that the C++ library sets aside
    // at start-up where it can: with less memory than this to spare, the reserve may be missing
    // and a run could not even report that it ran out.
    void* spare = std::malloc(kSpareBytes);
    if (spare == nullptr) {
        relam::cli::writeOutOfMemoryReport(std::cout);
        return 1;
    }
    std::free(spare);
    // relam never mixes C and C++ output, and unsynchronised streams write a large result to
    // standard output much faster. The switch drops the streams' buffers before it allocates
    // their new ones, which the check above leaves room for.
    std::ios::sync_with_stdio(false);
    // A run ended by a signal leaves no temporary file behind, and a result too large for the
    // file size limit is reported instead of ending the process.
    relam::removeUnfinishedFileOnSignals();
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        std::variant<relam::cli::Invocation, relam::cli::UsageError> parsed =
            relam::cli::parseCommandLine(arguments);
        const auto* invocation = std::get_if<relam::cli::Invocation>(&parsed);
        if (invocation == nullptr || invocation->form != relam::cli::Form::File) {
            return runWorkbenchForm(parsed);
        }
        if (invocation->files.size() != 2) {
            help();
            pause();
            return 2;
        }
        int status = run(invocation->files[0], invocation->files[1]);
        pause();
        return status;
    } catch (const std::bad_alloc&) {
        // Out of memory where run() catches nothing: the arguments, or the report of another
        // failure.
        relam::cli::writeOutOfMemoryReport(std::cout);
        return 1;
    }
}
