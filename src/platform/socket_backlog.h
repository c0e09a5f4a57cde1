#pragma once

#include <QtGlobal>

class QAbstractSocket;

namespace vantle::platform {

// Bytes that reached `socket` and wait in the system for Qt to read them: 0
// for a socket without a descriptor.
qint64 unreadBytes(const QAbstractSocket& socket);

}  // namespace vantle::platform
