#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace relam {

// The progress of a load, shown on one terminal line once the load has taken kDelay, so that
// quick loads show nothing: "loading NAME: 12.5 of 80.0 MB (15%)", or without the size when it
// is not known (a pipe). The line is redrawn at most every kRedraw and cleared by finish() or
// the destructor, so that what follows starts on a clean line.
class LoadProgress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kRedraw{100};

    // Shows the progress of reading `name`, of `size` bytes (0 when unknown), on `terminal`;
    // nothing at all when `terminal` is null.
    LoadProgress(std::ostream* terminal, const std::string& name, std::uint64_t size,
                 Clock clock = std::chrono::steady_clock::now);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // Records that `bytes` bytes have been read in all.
    void update(std::uint64_t bytes);
    // Clears the line, when one was shown.
    void finish();

  private:
    std::ostream* terminal;
    std::string name;
    std::uint64_t size;
    Clock clock;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool shown = false;
};

// The standard error stream when it is a terminal, where progress is worth showing; else null.
std::ostream* progressTerminal();

// Reads another stream buffer a block at a time, telling `progress` how many bytes it has
// passed on.
class CountingStreamBuffer : public std::streambuf {
  public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

    CountingStreamBuffer(std::streambuf& source, LoadProgress& progress)
        : source(source), progress(progress), block(kBlockBytes) {}

  protected:
    int_type underflow() override;

  private:
    std::streambuf& source;
    LoadProgress& progress;
    std::vector<char> block;
    std::uint64_t passed = 0;
};

}  // namespace relam
