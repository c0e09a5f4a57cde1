#pragma once

#include <QString>

namespace vantle {

// The network monitor's readings at one moment, each under the name of the
// property that publishes it (histories aside: they follow the UI's
// visibility). Starts as the monitor's readings before its first pass.
struct NetworkSnapshot {
    QString interfaceName = QStringLiteral("—");  // as VisibleText::name shows it
    double downloadMbps = 0;
    double uploadMbps = 0;
    bool isAvailable = false;
    QString localIP = QStringLiteral("—");
    QString wifiSSID;

    bool operator==(const NetworkSnapshot&) const = default;
};

}  // namespace vantle
