#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace relam {

// Writes all `size` bytes to `fd` at its position, again after a signal or a partial write.
// Returns false, with errno set, when the descriptor refuses (a full disk, a file size limit).
bool writeAll(int fd, const char* data, std::size_t size);

// An output stream buffer over an open descriptor, which it does not own, with a large buffer
// of its own: results are written line by line, and a small buffer would make a system call
// every few lines. Once a write fails every later one fails too, so a stream over it reports
// the loss at its next flush at the latest.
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

    static constexpr std::size_t kSize = 1 << 20;
    int fd;
    std::unique_ptr<char[]> buffer;
    bool failed = false;
};

}  // namespace relam
