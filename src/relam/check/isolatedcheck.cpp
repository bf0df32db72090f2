/*
 * Runs checkAnswer in a forked child and returns the child's verdict. The child lowers its own
 * limits on core files, file size, CPU time and address space, writes each report down a pipe in a
 * length-prefixed form, and exits. The parent reads the pipe until it closes or a kill time
 * passes, reaps the child, and decodes what arrived. A final last report is returned as it is, and
 * a published first report is completed with a note. With no report, the way the child ended
 * decides the error.
 */
#include "relam/check/isolatedcheck.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>

#include "errors.h"
#include "exception.h"

#if defined(__SANITIZE_ADDRESS__)
#define RELAM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELAM_ADDRESS_SANITIZER 1
#endif
#endif

namespace relam::check {

namespace {

using Clock = std::chrono::steady_clock;

// A field is its byte length in decimal, a colon, then the bytes: "Same" is written as 4:Same, so
// a message or details text may hold any bytes, colons and newlines included.
void appendField(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out.push_back(':');
    out += field;
}

// Reads one field at `at`; false when the bytes end before it does.
bool readField(const std::string& bytes, std::size_t& at, std::string& field) {
    std::size_t colon = bytes.find(':', at);
    // An empty length or a non-digit rejects the field, and at most 19 digits keep length from
    // overflowing a 64-bit size_t.
    if (colon == std::string::npos || colon == at || colon - at > 19) return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return false;
        length = length * 10 + static_cast<std::size_t>(bytes[i] - '0');
    }
    // The remaining bytes are compared against length, so a huge length cannot overflow colon + 1
    // + length.
    if (bytes.size() - colon - 1 < length) return false;
    field = bytes.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

std::size_t number(const std::string& text) {
    std::size_t value = 0;
    for (char c : text) value = value * 10 + static_cast<std::size_t>(c - '0');
    return value;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried, and a short write continues from where it
        // stopped.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

#ifndef RELAM_ADDRESS_SANITIZER
// The address space the process holds now, in bytes; 0 when it cannot be told.
std::size_t addressSpace() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    if (read != 1) return 0;
    // The first value in statm is the total program size in pages, so it is scaled by the page
    // size.
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
#endif

void setLimit(int resource, rlim_t value) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0) return;
    // The soft limit cannot exceed the hard one, so the value is clipped to it; a failing call
    // leaves the limit as it was.
    if (limit.rlim_max != RLIM_INFINITY && value > limit.rlim_max) value = limit.rlim_max;
    limit.rlim_cur = value;
    setrlimit(resource, &limit);
}

// The child's side: limits itself, checks, sends its reports and ends without running the
// parent's exit handlers or flushing the parent's buffered output, which it holds a copy of.
[[noreturn]] void runChild(int out, const ModelAnswer& model, const std::vector<DataSet>& data,
                           const std::string& answerText, const CheckSettings& settings,
                           const IsolationLimits& limits, std::chrono::seconds cpu) {
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_FSIZE, 0);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(cpu.count()));
#ifndef RELAM_ADDRESS_SANITIZER
    // The address-space limit is the size already held plus memoryMiB, so what the child inherits
    // from the parent does not count against the answer: 200 MiB held and 512 MiB allowed give 712
    // MiB.
    if (std::size_t held = addressSpace()) {
        setLimit(RLIMIT_AS, static_cast<rlim_t>(held + (limits.memoryMiB << 20)));
    }
#endif
    CheckReport published;
    bool sent = false;
    // Each published report is also kept, so the child can still complete it if memory runs out
    // during the search.
    auto publish = [&](const CheckReport& report) {
        published = report;
        sent = true;
        writeAll(out, encodeReport(report));
    };
    CheckReport last;
    try {
        last = checkAnswer(model, data, answerText, settings, publish);
    } catch (const std::bad_alloc&) {
        if (sent) {
            last = published;
            last.message += "; the counterexample search ran out of memory";
            last.details += "\nThe search for a counterexample ran out of memory.\n";
            last.final = true;
        } else {
            last = failedAnswer(errors::checkMemoryExceeded(limits.memoryMiB));
        }
    } catch (const Exception& e) {
        last = failedAnswer(e);
    } catch (const std::exception& e) {
        last = failedAnswer(errors::libraryFailure(e.what()));
    }
    writeAll(out, encodeReport(last));
    _exit(0);
}

}  // namespace

std::string encodeReport(const CheckReport& report) {
    std::string bytes;
    // The eight fields go in the order decodeReports reads them; the verdict travels as its enum
    // number and an absent counterexample as an empty field.
    appendField(bytes, std::to_string(static_cast<int>(report.verdict)));
    appendField(bytes, std::to_string(report.missing));
    appendField(bytes, std::to_string(report.extra));
    appendField(bytes, report.counterexampleRows ? std::to_string(*report.counterexampleRows) : "");
    appendField(bytes, report.minimal ? "1" : "0");
    appendField(bytes, report.final ? "1" : "0");
    appendField(bytes, report.message);
    appendField(bytes, report.details);
    return bytes;
}

std::vector<CheckReport> decodeReports(const std::string& bytes) {
    std::vector<CheckReport> reports;
    std::size_t at = 0;
    // A report cut short, as when the child is killed mid-write, stops decoding; the complete
    // reports before it are kept.
    while (at < bytes.size()) {
        std::string fields[8];
        for (std::string& field : fields) {
            if (!readField(bytes, at, field)) return reports;
        }
        CheckReport report;
        int verdict = static_cast<int>(number(fields[0]));
        if (verdict < 0 || verdict > static_cast<int>(Verdict::Error)) return reports;
        report.verdict = static_cast<Verdict>(verdict);
        report.missing = number(fields[1]);
        report.extra = number(fields[2]);
        if (!fields[3].empty()) report.counterexampleRows = number(fields[3]);
        report.minimal = fields[4] == "1";
        report.final = fields[5] == "1";
        report.message = fields[6];
        report.details = fields[7];
        reports.push_back(std::move(report));
    }
    return reports;
}

CheckReport checkAnswerIsolated(const ModelAnswer& model, const std::vector<DataSet>& data,
                                const std::string& answerText, const CheckSettings& settings,
                                const IsolationLimits& limits) {
    // The child gets half the check time plus one second beyond it: with 10 s, it is killed 16 s
    // after the start, and its CPU limit is 16 s plus one, 17 s.
    auto grace = settings.time / 2 + std::chrono::seconds(1);
    Clock::time_point killAt = Clock::now() + settings.time + grace;
    auto cpu = std::chrono::duration_cast<std::chrono::seconds>(settings.time + grace) +
               std::chrono::seconds(1);
    int pipeEnds[2];
    // A pipe or fork that cannot be made is reported as exhausted memory.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw errors::outOfMemory();
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw errors::outOfMemory();
    }
    if (child == 0) {
        // Each side closes the end it does not use; the parent must close the write end so that
        // read sees end of file once the child exits.
        close(pipeEnds[0]);
        runChild(pipeEnds[1], model, data, answerText, settings, limits, cpu);
    }
    close(pipeEnds[1]);
    std::string bytes;
    bool killed = false;
    char block[1 << 16];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now());
        struct pollfd ready = {pipeEnds[0], POLLIN, 0};
        // With no time left nothing is polled, and the loop treats that as a timeout.
        int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        // A timeout or a poll failure kills the child, while EINTR retries with the remaining time
        // recomputed.
        if (polled <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        ssize_t got = read(pipeEnds[0], block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // End of file, reached when the child has closed its end, or a read error ends the loop.
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    // The child is reaped whether it exited or was killed, and its status is read for the cases
    // below.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    std::vector<CheckReport> reports = decodeReports(bytes);
    // A final last report is returned unchanged, whether it was the child's result or its
    // completed out-of-memory report.
    if (!reports.empty() && reports.back().final) return reports.back();
    if (!reports.empty()) {
        CheckReport kept = reports.back();
        kept.message += "; the counterexample search was stopped at the time limit";
        kept.details += "\nThe search for a counterexample was stopped at the time limit.\n";
        kept.final = true;
        return kept;
    }
    // SIGXCPU is what the kernel sends when the child passes its soft CPU limit, so it counts as
    // too slow, like the kill.
    bool tooSlow = killed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU);
    if (tooSlow) return failedAnswer(errors::checkTimeExceeded(secondsText(settings.time)));
    // Any other end without a report carries the signal number, or 0 when the child exited
    // normally.
    return failedAnswer(errors::checkRunEnded(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace relam::check
