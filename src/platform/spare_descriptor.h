#pragma once

#include "platform/descriptor.h"

#include <utility>

namespace vantle::platform {

// One descriptor held back so that a save can still open its file when every
// other descriptor of the process is taken.
class SpareDescriptor {
public:
    SpareDescriptor();
    SpareDescriptor(const SpareDescriptor&) = delete;
    SpareDescriptor& operator=(const SpareDescriptor&) = delete;

    // Lets the descriptor go for what `use` opens (and closes), then takes one
    // back. Callers take turns: another thread may take the freed slot.
    template <typename Use>
    auto lend(Use&& use) {
        release();
        auto result = std::forward<Use>(use)();
        take();
        return result;
    }

private:
    void take();
    void release();
    Descriptor m_fd;
};

}  // namespace vantle::platform
