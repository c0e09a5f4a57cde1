#pragma once

#include <QByteArray>
#include <QString>

namespace vantle::platform {

// What names this machine and its system: the firmware's product name and the
// distribution's own name for itself. Either is empty when it cannot be read.
struct SystemIdentity {
    QString machineModel;  // /sys/devices/virtual/dmi/id/product_name
    QString osVersion;     // /etc/os-release (else /usr/lib/os-release) PRETTY_NAME
};

class SystemIdentityReader {
public:
    static SystemIdentity read(const QString& root = "/");
    // PRETTY_NAME, else NAME and VERSION joined by a blank; empty when the
    // text names neither. Values may be quoted in the shell's way.
    static QString osVersionFrom(const QByteArray& osRelease);
};

}  // namespace vantle::platform
