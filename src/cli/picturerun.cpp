#include "cli/picturerun.h"

#include <exception>
#include <sstream>

#include "cli/failurereport.h"
#include "relam/expression/basicform.h"
#include "relam/files/explain/explanation.h"
#include "relam/files/explain/exports.h"
#include "relam/files/resultfile.h"

namespace relam::cli {

int writePicture(const Invocation& invocation, const Program& written,
                 const std::string& programText, Database& db) {
    // The basic form is found by evaluating the program, which the explanation then evaluates
    // again, rewritten.
    const Program program = invocation.basic ? basicProgram(written, db) : written;
    if (invocation.picture == Picture::Latex) {
        // The program as written needs no evaluation.
        std::ostringstream latex;
        writeLatexProgram(latex, program);
        ResultFile file(invocation.resultFile);
        file.stream() << latex.str();
        file.commit();
        return 0;
    }
    const Explanation explanation = explainProgram(program, db);
    std::string report;
    if (explanation.failure) {
        if (invocation.picture != Picture::Html) std::rethrow_exception(explanation.failure);
        // The page is read by a person: the report a person gets at the terminal, with its
        // line and caret, not the file form's four lines.
        std::ostringstream text;
        runReportingFailures(
            text,
            [&]() -> int {
                return excerptingFaults(
                    programText, [&]() -> int { std::rethrow_exception(explanation.failure); });
            },
            ReportStyle::Person);
        report = text.str();
    }
    ResultFile file(invocation.resultFile);
    switch (invocation.picture) {
        case Picture::Tree:
            writeTextTree(file.stream(), explanation, invocation.ascii);
            break;
        case Picture::LatexTree:
            writeLatexTree(file.stream(), explanation);
            break;
        case Picture::Dot:
            writeDot(file.stream(), explanation);
            break;
        case Picture::Html:
            writeHtml(file.stream(), explanation, programText, report);
            break;
        case Picture::Latex:
        case Picture::None:
            break;
    }
    file.commit();
    if (explanation.failure) std::rethrow_exception(explanation.failure);
    return 0;
}

}  // namespace relam::cli
