#include "relam/model/textarena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "relam/model/largeblocks.h"

namespace relam {

namespace {

// Ordinary blocks start small and double up to kBlockSize, so that a small run (and every one
// of the many runs a test or fuzzing process makes, each ending with the release) does not map
// and touch a whole large block.
constexpr std::size_t kFirstBlockSize = std::size_t{1} << 14;
// One huge page (largeblocks.h).
constexpr std::size_t kBlockSize = std::size_t{2} << 20;

// A block of the arena's own, returned when the arena lets go of it.
class Block {
  public:
    explicit Block(std::size_t size)
        : bytes(static_cast<char*>(allocateLargeBlock(size))), size(size) {}
    Block(Block&& other) noexcept : bytes(other.bytes), size(other.size) { other.bytes = nullptr; }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block& operator=(Block&&) = delete;
    ~Block() { freeLargeBlock(bytes, size); }

    char* get() const { return bytes; }

  private:
    char* bytes;
    std::size_t size;
};

struct Blocks {
    std::vector<Block> blocks;
    struct Adopted {
        std::shared_ptr<const void> owner;
        std::string_view text;
        bool used;  // a piece of it was stored
    };
    std::vector<Adopted> adopted;
    char* next = nullptr;  // free space in the last ordinary block
    std::size_t left = 0;
    std::size_t held = 0;
    std::size_t nextBlockSize = kFirstBlockSize;
};

// Never destroyed, so that values in static storage may outlive every other static.
Blocks& arena() {
    static Blocks* instance = new Blocks();
    return *instance;
}

bool within(std::string_view piece, std::string_view text) {
    auto at = reinterpret_cast<std::uintptr_t>(piece.data());
    auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    return at >= begin && at - begin <= text.size() && piece.size() <= text.size() - (at - begin);
}

}  // namespace

std::size_t TextArena::liveValues = 0;

void TextArena::adopt(std::shared_ptr<const std::string> text) {
    if (text) adopt(text, *text);
}

void TextArena::adopt(std::shared_ptr<const void> owner, std::string_view text) {
    if (owner && !text.empty()) arena().adopted.push_back({std::move(owner), text, false});
}

void TextArena::forgetUnused() {
    auto& adopted = arena().adopted;
    adopted.erase(std::remove_if(adopted.begin(), adopted.end(),
                                 [](const Blocks::Adopted& a) { return !a.used; }),
                  adopted.end());
}

const char* TextArena::store(std::string_view text) {
    if (text.empty()) return nullptr;
    Blocks& a = arena();
    // The latest text first: values are cut from it in turn.
    for (auto whole = a.adopted.rbegin(); whole != a.adopted.rend(); ++whole) {
        if (within(text, whole->text)) {
            whole->used = true;
            return text.data();
        }
    }
    std::size_t size = text.size();
    char* at;
    if (size > kBlockSize / 8) {
        // A long text gets a block of its own, so that it wastes no room in the shared ones.
        a.blocks.emplace_back(size);
        at = a.blocks.back().get();
        a.held += size;
    } else {
        if (a.left < size) {
            std::size_t block = std::max(a.nextBlockSize, size);
            a.nextBlockSize = std::min(a.nextBlockSize * 2, kBlockSize);
            a.blocks.emplace_back(block);
            a.next = a.blocks.back().get();
            a.left = block;
            a.held += block;
        }
        at = a.next;
        a.next += size;
        a.left -= size;
    }
    std::memcpy(at, text.data(), size);
    return at;
}

std::size_t TextArena::bytesHeld() {
    return arena().held;
}

void TextArena::release() {
    Blocks& a = arena();
    a.adopted.clear();
    if (a.blocks.empty()) return;
    a.blocks.clear();
    a.next = nullptr;
    a.left = 0;
    a.held = 0;
    a.nextBlockSize = kFirstBlockSize;
}

}  // namespace relam
