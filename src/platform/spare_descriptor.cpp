#include "platform/spare_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantle::platform {

SpareDescriptor::SpareDescriptor() { take(); }

SpareDescriptor::~SpareDescriptor() { release(); }

void SpareDescriptor::take() {
    if (m_fd < 0) m_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void SpareDescriptor::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace vantle::platform
