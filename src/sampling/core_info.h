#pragma once

#include <QList>
#include <QMetaType>

namespace vantle {

// One logical core's reading.
struct CoreInfo {
    int id = 0;           // 0-based index
    double usage = 0;     // percent 0...100
    double clockMHz = 0;  // effective clock estimate
    friend bool operator==(const CoreInfo&, const CoreInfo&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::CoreInfo)
