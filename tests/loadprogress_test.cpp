/*
 * Checks LoadProgress, which draws a one-line report of a file load on a terminal stream once a
 * second has passed since it was made. It redraws at most every tenth of a second and clears its
 * line on finish. CountingStreamBuffer reports the bytes read through it to such a progress.
 */
#include "relam/files/loadprogress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace relam::cli {
namespace {

using std::chrono::milliseconds;

// A clock that the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    // The returned function reads the clock through this, so the ManualClock must outlive the
    // progress it is given to.
    LoadProgress::Clock function() {
        return [this] { return now; };
    }
};

TEST(LoadProgressTest, ShowsNothingForAQuickLoad) {
    ManualClock clock;
    std::ostringstream terminal;
    {
        LoadProgress progress(&terminal, "a.csv", 1000, clock.function());
        clock.now += milliseconds(900);
        progress.update(1000);
    }
    EXPECT_EQ(terminal.str(), "");
}

TEST(LoadProgressTest, ShowsBytesOfTheSizeAfterASecondAndClearsTheLine) {
    ManualClock clock;
    std::ostringstream terminal;
    LoadProgress progress(&terminal, "big.csv", 80000000, clock.function());
    clock.now += milliseconds(1000);
    progress.update(12500000);
    // Each draw returns to the start of the line and erases it. Sizes are in units of 1,000,000
    // bytes, and 12.5 of 80 is 15.6%, shown as 15.
    EXPECT_EQ(terminal.str(), "\r\x1b[Kloading big.csv: 12.5 of 80.0 MB (15%)");
    // Redrawn at most every tenth of a second.
    clock.now += milliseconds(50);
    progress.update(13000000);
    EXPECT_EQ(terminal.str(), "\r\x1b[Kloading big.csv: 12.5 of 80.0 MB (15%)");
    clock.now += milliseconds(50);
    progress.update(80000000);
    progress.finish();
    EXPECT_EQ(terminal.str(),
              "\r\x1b[Kloading big.csv: 12.5 of 80.0 MB (15%)"
              "\r\x1b[Kloading big.csv: 80.0 of 80.0 MB (100%)\r\x1b[K");
}

TEST(LoadProgressTest, UnknownSizeShowsBytesAloneAndNamesAreShownSafely) {
    ManualClock clock;
    std::ostringstream terminal;
    // With size 0 there is no total or percentage, and the escape byte in the name is written out
    // as text.
    LoadProgress progress(&terminal, "\x1b[2Jevil", 0, clock.function());
    clock.now += milliseconds(2000);
    progress.update(3000000);
    EXPECT_EQ(terminal.str(), "\r\x1b[Kloading \\x1b[2Jevil: 3.0 MB");
}

TEST(LoadProgressTest, CountingBufferPassesEveryByteAndCountsThem) {
    ManualClock clock;
    std::ostringstream terminal;
    std::string text(CountingStreamBuffer::kBlockBytes * 2 + 7, 'x');
    std::istringstream source(text);
    LoadProgress progress(&terminal, "s", text.size(), clock.function());
    // The clock moves once, before reading, so the first block's update draws and the later
    // updates fall within the redraw interval.
    clock.now += milliseconds(5000);
    CountingStreamBuffer counted(*source.rdbuf(), progress);
    std::istream in(&counted);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, text);
    // Only the first block is drawn within the redraw interval.
    EXPECT_EQ(terminal.str(), "\r\x1b[Kloading s: 0.1 of 0.1 MB (49%)");
}

}  // namespace
}  // namespace relam::cli
