#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle::platform {

// Whether an interface is a Wi-Fi interface (sysfs) and the name of the
// network it has joined (NetworkManager over the system bus).
class WirelessNetworkReader {
public:
    explicit WirelessNetworkReader(const QString& root = "/");
    bool isWireless(const QString& interfaceName) const;
    // None when NetworkManager is absent, does not know the interface, or it has
    // joined no network. Waits up to `ServiceCall::kTimeoutMs` per question
    // (three): never on the main thread.
    std::optional<QString> joinedNetworkName(const QString& interfaceName) const;
    // A network name is any 0 to 32 bytes: decoded as UTF-8 with invalid bytes
    // replaced, blanks trimmed; none when nothing is left. Not yet fit to be
    // shown: it may hold line breaks and characters that turn text.
    static std::optional<QString> displayName(const QByteArray& ssid);

private:
    QString m_root;
};

}  // namespace vantle::platform
