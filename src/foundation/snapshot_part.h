#pragma once

#include "foundation/same_reading.h"

#include <QObject>

#include <utility>

namespace vantle {

// The part of a monitor's published snapshot that one follower shows. A
// snapshot changes with any of its readings (an uptime moves every pass); a
// follower of a few of them refreshes when those moved, not on every change.
class SnapshotPart {
public:
    SnapshotPart() = delete;

    // Calls `moved` (on `context`'s thread) after a `snapshotChanged` of
    // `monitor` in which `part(monitor.snapshot())` became other than it was.
    // A part of several readings is a tuple of them; a reading that may be
    // unknown is a `Reading`, so that unknown stays unknown without a call.
    template <class Monitor, class Part, class Moved>
    static QMetaObject::Connection follow(const Monitor& monitor, const QObject* context, Part part, Moved moved) {
        auto shown = part(monitor.snapshot());
        return QObject::connect(
            &monitor, &Monitor::snapshotChanged, context,
            [&monitor, part = std::move(part), moved = std::move(moved), shown = std::move(shown)]() mutable {
                auto now = part(monitor.snapshot());
                if (SameReading::of(shown, now)) return;
                shown = std::move(now);
                moved();
            });
    }
};

}  // namespace vantle
