#include "platform/descriptor.h"

#include <unistd.h>

namespace vantle::platform {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool Descriptor::close() {
    if (m_fd < 0) return true;
    // Not retried on EINTR: Linux has released the descriptor whatever close returns.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

}  // namespace vantle::platform
