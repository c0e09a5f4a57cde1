/*
 * Asks the kernel through FIONREAD; a failed call also gives 0, so 0 does not prove that nothing
 * waits.
 */
#include "platform/socket_backlog.h"

#include <QAbstractSocket>

#include <sys/ioctl.h>

namespace vantle::platform {

qint64 unreadBytes(const QAbstractSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    int waiting = 0;
    if (descriptor < 0 || ioctl(static_cast<int>(descriptor), FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

}  // namespace vantle::platform
