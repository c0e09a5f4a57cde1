/*
 * Lifts the soft RLIMIT_NOFILE to the hard limit, which needs no privilege, and skips the call
 * when they already match.
 */
#include "platform/open_file_limit.h"

#include <sys/resource.h>

namespace vantle::platform {

bool raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur == limit.rlim_max) return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace vantle::platform
