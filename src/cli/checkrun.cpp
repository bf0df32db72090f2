#include "cli/checkrun.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cli/workbench.h"
#include "errors.h"
#include "exception.h"
#include "relam/check/answercheck.h"
#include "relam/check/isolatedcheck.h"
#include "relam/files/csv.h"
#include "relam/files/tablefiles.h"

namespace relam::cli {

namespace {

using check::CheckReport;
using check::DataSet;
using check::Verdict;

bool endsWith(const std::string& name, const char* suffix) {
    std::string end(suffix);
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// A report's constructor in the catalogue that names a folder.
using FolderReport = decltype(&errors::cantReadAnswers);

// The regular files of `folder` whose names end in one of `suffixes` and do not start with a
// dot, in byte order of their names. Raises `unreadable` when the folder cannot be listed.
std::vector<std::string> filesIn(const std::string& folder,
                                 std::initializer_list<const char*> suffixes,
                                 FolderReport unreadable) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) throw unreadable(folder);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing.get())) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        bool wanted = false;
        for (const char* suffix : suffixes) wanted = wanted || endsWith(name, suffix);
        struct stat status;
        std::string path = folder + "/" + name;
        if (wanted && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<DataSet> loadData(const Invocation& invocation) {
    std::vector<DataSet> data;
    TableFileOptions options;
    options.csvStandardInput = invocation.csvStandardInput;
    options.csvDelimiter = invocation.csvDelimiter;
    if (!invocation.files.empty()) {
        DataSet set{"the tables of the FILEs", std::make_unique<Database>()};
        for (const std::string& file : invocation.files) loadTableFile(file, options, *set.tables);
        data.push_back(std::move(set));
    }
    for (const std::string& folder : invocation.check.data) {
        DataSet set{"the database of " + folder, std::make_unique<Database>()};
        for (const std::string& name :
             filesIn(folder, {".csv", ".txt"}, errors::cantReadDataFolder)) {
            loadTableFile(folder + "/" + name, options, *set.tables);
        }
        data.push_back(std::move(set));
    }
    return data;
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Same:
            return "same";
        case Verdict::Different:
            return "different";
        case Verdict::Error:
            break;
    }
    return "error";
}

// A report's line: the answer's file and what its check found.
struct ReportLine {
    std::string file;
    CheckReport report;
};

// The counts of a line, empty where they mean nothing: for an error, and the counterexample
// of answers that agree.
std::string countText(const CheckReport& report, std::size_t count) {
    return report.verdict == Verdict::Error ? "" : std::to_string(count);
}

std::string counterexampleText(const CheckReport& report) {
    return report.counterexampleRows ? std::to_string(*report.counterexampleRows) : "";
}

// An empty field of the report is NULL, which CSV writes as nothing at all: `""` would be
// the empty text, and a spreadsheet reading the report takes both as an empty cell anyway.
Data field(const std::string& text) {
    return text.empty() ? Data() : Data(text);
}

void writeCsvReport(std::ostream& out, const std::vector<ReportLine>& lines) {
    Attributes columns;
    for (const char* name :
         {"file", "verdict", "missing", "extra", "counterexample_rows", "message"}) {
        columns.push(Attribute("string", name));
    }
    Table table("report", columns);
    for (const ReportLine& line : lines) {
        const CheckReport& r = line.report;
        std::vector<Data> row = {Data(line.file),
                                 Data(verdictName(r.verdict)),
                                 field(countText(r, r.missing)),
                                 field(countText(r, r.extra)),
                                 field(counterexampleText(r)),
                                 field(r.message)};
        table.addRow(row.data());
    }
    writeCsv(out, table);
}

// `text` as a JSON string: quoted, with quotes, backslashes and control characters escaped,
// and each byte that is not part of valid UTF-8 written as U+FFFD, so that any file name or
// message gives valid JSON.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The length of the sequence a lead byte starts, and the range of its second byte
        // that keeps it valid (no overlong forms, no surrogates, nothing past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

std::string jsonCount(const std::string& count) {
    return count.empty() ? "null" : count;
}

void writeJsonReport(std::ostream& out, const std::vector<ReportLine>& lines) {
    out << '[';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CheckReport& r = lines[i].report;
        out << (i == 0 ? "\n" : ",\n") << "  {\"file\": " << jsonString(lines[i].file)
            << ", \"verdict\": \"" << verdictName(r.verdict)
            << "\", \"missing\": " << jsonCount(countText(r, r.missing))
            << ", \"extra\": " << jsonCount(countText(r, r.extra))
            << ", \"counterexample_rows\": " << jsonCount(counterexampleText(r))
            << ", \"message\": " << jsonString(r.message) << '}';
    }
    out << (lines.empty() ? "]\n" : "\n]\n");
}

int checkOneAnswer(const Invocation& invocation, const check::ModelAnswer& model,
                   const std::vector<DataSet>& data, const check::CheckSettings& settings,
                   const check::IsolationLimits& limits, std::ostream& out, std::ostream& err) {
    std::string answer;
    if (invocation.check.answerIsExpression) {
        answer = invocation.input;
    } else {
        try {
            answer = readProgramFile(invocation.input);
        } catch (const Exception& e) {
            err << errors::answerFailed(e) << std::endl;
            return 1;
        }
    }
    CheckReport report = check::checkAnswerIsolated(model, data, answer, settings, limits);
    if (report.verdict == Verdict::Error) {
        err << report.details << std::endl;
        return 1;
    }
    out << report.details;
    return report.verdict == Verdict::Same ? 0 : kAnswersDiffer;
}

int checkFolder(const Invocation& invocation, const check::ModelAnswer& model,
                const std::vector<DataSet>& data, const check::CheckSettings& settings,
                const check::IsolationLimits& limits, std::ostream& out) {
    const std::string& folder = invocation.check.answers;
    std::vector<ReportLine> lines;
    for (const std::string& name : filesIn(folder, {".ra", ".txt"}, errors::cantReadAnswers)) {
        ReportLine line{name, {}};
        try {
            std::string answer = readProgramFile(folder + "/" + name);
            line.report = check::checkAnswerIsolated(model, data, answer, settings, limits);
        } catch (const Exception& e) {
            line.report = check::failedAnswer(e);
        }
        lines.push_back(std::move(line));
    }
    if (invocation.check.json) {
        writeJsonReport(out, lines);
    } else {
        writeCsvReport(out, lines);
    }
    return 0;
}

}  // namespace

int runCheck(const Invocation& invocation, std::ostream& out, std::ostream& err) {
    const CheckRequest& request = invocation.check;
    std::vector<DataSet> data = loadData(invocation);
    std::unique_ptr<check::ModelAnswer> model;
    try {
        model = std::make_unique<check::ModelAnswer>(readProgramFile(request.model), data);
    } catch (const Exception& e) {
        err << errors::modelAnswerFailed(e) << std::endl;
        return 1;
    }
    check::CheckSettings settings;
    settings.time = std::chrono::milliseconds(request.milliseconds);
    check::IsolationLimits limits;
    limits.memoryMiB = request.memoryMiB;
    // The children copy the parent's buffered output: what is buffered goes out once.
    out.flush();
    err.flush();
    if (request.answers.empty()) {
        return checkOneAnswer(invocation, *model, data, settings, limits, out, err);
    }
    return checkFolder(invocation, *model, data, settings, limits, out);
}

}  // namespace relam::cli
