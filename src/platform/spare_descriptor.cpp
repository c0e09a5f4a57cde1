/*
 * Opens /dev/null only while no descriptor is held, so repeated take() calls keep just one.
 */
#include "platform/spare_descriptor.h"

#include <fcntl.h>

namespace vantle::platform {

SpareDescriptor::SpareDescriptor() { take(); }

void SpareDescriptor::take() {
    if (!m_fd.valid()) m_fd = Descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

void SpareDescriptor::release() { m_fd.close(); }

}  // namespace vantle::platform
