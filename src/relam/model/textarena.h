#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace relam {

// Where the texts of all values live: appended one after another into large blocks, so that
// making a value costs a copy of its bytes and no allocation of its own. Values count
// themselves; when the last one is gone no text is referenced any more and the arena releases
// its blocks, so a process that runs many inputs one after another does not accumulate them.
//
// A large text that values are cut from (an input file) can be adopted instead: a piece of it is
// then stored where it already is, without a copy, for as long as the arena holds the text.
//
// Not thread-safe: the whole system runs on one thread.
class TextArena {
  public:
    // A copy of `text` that stays valid while any value exists.
    static const char* store(std::string_view text);
    // Holds `text` with the blocks, so that store() takes pieces of it as they are. The arena
    // lets go of it with its blocks, when the last value is gone; pieces stored after that are
    // copied again.
    static void adopt(std::shared_ptr<const std::string> text);
    // The same for `text`, which `owner` keeps alive.
    static void adopt(std::shared_ptr<const void> owner, std::string_view text);
    // Lets go of the adopted texts that no piece was taken from: no value points into them, so
    // their owners may free them. A piece of one stored later is copied.
    static void forgetUnused();

    static void valueCreated() { ++liveValues; }
    static void valueDestroyed() {
        if (--liveValues == 0) release();
    }
    // Bytes of the arena's own blocks (adopted texts aside) and values alive, for tests.
    static std::size_t bytesHeld();
    static std::size_t valueCount() { return liveValues; }

  private:
    static void release();
    static std::size_t liveValues;
};

}  // namespace relam
