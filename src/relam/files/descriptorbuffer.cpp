#include "relam/files/descriptorbuffer.h"

#include <unistd.h>

#include <cerrno>

namespace relam {

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

DescriptorBuffer::DescriptorBuffer(int fd) : fd(fd), buffer(new char[kSize]) {
    setp(buffer.get(), buffer.get() + kSize);
}

// Bytes still buffered are written, as a file stream's destructor would; whoever needs to know
// that they arrived flushes first.
DescriptorBuffer::~DescriptorBuffer() {
    drain();
}

bool DescriptorBuffer::drain() {
    if (!failed && !writeAll(fd, pbase(), static_cast<std::size_t>(pptr() - pbase())))
        failed = true;
    setp(buffer.get(), buffer.get() + kSize);
    return !failed;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
    auto size = static_cast<std::size_t>(n);
    auto room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        traits_type::copy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    // Larger than the room left: the buffered bytes, then these straight from the caller.
    if (!drain()) return 0;
    if (size < kSize) {
        traits_type::copy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    if (!writeAll(fd, s, size)) {
        failed = true;
        return 0;
    }
    return n;
}

int DescriptorBuffer::sync() {
    return drain() ? 0 : -1;
}

}  // namespace relam
