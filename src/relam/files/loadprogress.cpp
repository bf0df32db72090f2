/*
 * Draws and clears the one-line load progress, and feeds it from a stream buffer that counts the
 * bytes it passes on. Each underflow of CountingStreamBuffer reads a block from the source and
 * reports the running total to LoadProgress::update. update draws only after the initial delay and
 * no more often than the redraw interval. finish, which the destructor also runs, erases the line.
 */
#include "relam/files/loadprogress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "relam/files/displaytext.h"

namespace relam {

namespace {

std::string megabytes(std::uint64_t bytes) {
    char text[32];
    // Decimal megabytes with one digit: 12,500,000 bytes gives "12.5".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
    return text;
}

// The name is a user's file name: shown safely, and short enough for one line.
std::string shownName(const std::string& name) {
    constexpr std::size_t kMaxBytes = 60;
    std::string safe;
    // A long name keeps its last 60 bytes, cut before being made displayable, and the cut is
    // marked with "...".
    appendDisplayText(safe, name.size() > kMaxBytes ? name.substr(name.size() - kMaxBytes) : name);
    return name.size() > kMaxBytes ? "..." + safe : safe;
}

// Returns the cursor to the start of the line and erases the line.
const char kClearLine[] = "\r\x1b[K";

}  // namespace

LoadProgress::LoadProgress(std::ostream* terminal, const std::string& name, std::uint64_t size,
                           Clock clock)
    : terminal(terminal), name(shownName(name)), size(size), clock(std::move(clock)) {
    // The clock is read only when there is a terminal; otherwise update returns before using
    // start.
    if (terminal != nullptr) start = this->clock();
}

LoadProgress::~LoadProgress() {
    finish();
}

void LoadProgress::update(std::uint64_t bytes) {
    if (terminal == nullptr) return;
    auto now = clock();
    // Nothing is drawn during the first kDelay, and after the first draw at most once per kRedraw.
    if (now - start < kDelay || (shown && now - lastDrawn < kRedraw)) return;
    *terminal << kClearLine << "loading " << name << ": " << megabytes(bytes);
    if (size > 0) {
        // Clamped at 100 when more bytes than the stated size arrive; 12.5 MB of 80 MB gives 15.
        std::uint64_t percent = bytes >= size ? 100 : bytes * 100 / size;
        *terminal << " of " << megabytes(size) << " MB (" << percent << "%)";
    } else {
        *terminal << " MB";
    }
    terminal->flush();
    shown = true;
    lastDrawn = now;
}

void LoadProgress::finish() {
    // shown is set only after drawing to a non-null terminal, which makes the dereference below
    // valid.
    if (!shown) return;
    *terminal << kClearLine;
    terminal->flush();
    shown = false;
}

std::ostream* progressTerminal() {
    return isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr;
}

CountingStreamBuffer::int_type CountingStreamBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Refills only when the get area is used up; an empty or failed read ends the stream without
    // reporting to progress.
    std::streamsize got = source.sgetn(block.data(), static_cast<std::streamsize>(block.size()));
    if (got <= 0) return traits_type::eof();
    passed += static_cast<std::uint64_t>(got);
    progress.update(passed);
    setg(block.data(), block.data(), block.data() + got);
    return traits_type::to_int_type(*gptr());
}

}  // namespace relam
