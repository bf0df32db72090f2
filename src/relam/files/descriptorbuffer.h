#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace relam {

// Writes all `size` bytes to `fd` at its position, again after a signal or a partial write.
// Returns false, with errno set, when the descriptor refuses (a full disk, a file size limit).
bool writeAll(int fd, const char* data, std::size_t size);

// An output stream buffer over an open descriptor, which it does not own, with a buffer of its
// own: what is written in small pieces (a line, a header) is gathered into one system call,
// and a piece as large as the buffer (a block of the input's copy, a batch of rows) goes
// straight from the writer to the descriptor, without a copy. Once a write fails every later
// one fails too, so a stream over it reports the loss at its next flush at the latest.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd);
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    ~DescriptorBuffer() override;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    // Writes out what the buffer holds; false once any write failed.
    bool drain();

    // As large as the batches rows are written in, so that they pass without a copy, and no
    // larger: fresh memory costs more to touch than a system call every 64 KiB.
    static constexpr std::size_t kSize = 1 << 16;
    int fd;
    std::unique_ptr<char[]> buffer;
    bool failed = false;
};

}  // namespace relam
