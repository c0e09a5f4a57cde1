#pragma once

#include <utility>

namespace vantle::platform {

// One open file descriptor, closed when its owner lets it go: every path out
// of a function that opened it closes it, early returns too.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Hands the descriptor to whoever closes it from now on (fdopendir).
    int release() { return std::exchange(m_fd, -1); }
    // Closes it now. False when close failed: a write the kernel still held
    // can fail here, on some file systems only here.
    bool close();

private:
    int m_fd = -1;
};

}  // namespace vantle::platform
