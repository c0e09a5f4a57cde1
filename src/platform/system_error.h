#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

namespace vantle::platform {

// The text of the last failed system call, as a person reads it ("No space left on device").
inline QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace vantle::platform
