#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace relam {

// Where the texts of all values live: appended one after another into large blocks, so that
// making a value costs a copy of its bytes and no allocation of its own. Values count
// themselves; when the last one is gone no text is referenced any more and the arena releases
// its blocks, so a process that runs many inputs one after another does not accumulate them.
//
// Not thread-safe: the whole system runs on one thread.
class TextArena {
  public:
    // A copy of `text` that stays valid while any value exists.
    static const char* store(std::string_view text);

    static void valueCreated() { ++liveValues; }
    static void valueDestroyed() {
        if (--liveValues == 0) release();
    }
    // Bytes held and values alive, for tests.
    static std::size_t bytesHeld();
    static std::size_t valueCount() { return liveValues; }

  private:
    static void release();
    static std::size_t liveValues;
};

}  // namespace relam
