#pragma once

#include <QMetaType>
#include <QString>

namespace vantle {

// One line of the ghost-load radar.
struct GhostLoadRow {
    QString name;            // the process name, also the row's identity
    double cpuMinutes = 0;   // one core fully busy for one minute is 1
    double lastPercent = 0;  // share of one core at the last counted sample

    const QString& id() const { return name; }
    friend bool operator==(const GhostLoadRow&, const GhostLoadRow&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::GhostLoadRow)
