#pragma once

#include "foundation/published_snapshot.h"
#include "sampling/sampling_monitor.h"
#include "sampling/smc_reader.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vantle {

// The labelled list of SMC temperatures (the first 14 the reader found) and
// fan speeds for the sensors section, read every `pollInterval()` seconds.
class SensorsMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(QList<Entry> entries READ entries NOTIFY snapshotChanged)

public:
    struct Entry {
        QString id;      // "t-" or "f-" followed by the key
        QString rawKey;  // the four-character SMC key
        QString name;
        std::optional<QString> detail;  // a temperature's description; none for fans
        QString value;                  // "%.0f" °C, or the speed as a whole number
        QString unit;                   // "°C" or "RPM"
        QString group;                  // "Temperatures" or "Fans"
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr int maxTemperatures = 14;

    static SensorsMonitor& shared();
    // A monitor over another SMC reader (fixture trees and fakes in tests).
    explicit SensorsMonitor(std::shared_ptr<SMCReader> reader);
    ~SensorsMonitor() override;

    // Returns at once; the list arrives on the main thread.
    void refresh();

    // 1.5 s while the UI is visible; 8 s while yielding to a peer; else 4 s.
    static double pollInterval();
    // The rows from the reader: temperatures, then fans. Any thread.
    static QList<Entry> collectEntries(SMCReader& reader);
    // The fan keys tried, in order.
    static const QStringList& fanKeys();

    // The monitor's snapshot: its readings are the list whole.
    const QList<Entry>& entries() const { return m_published.get(); }

Q_SIGNALS:
    // Told when a refresh's list differs from the one published.
    void snapshotChanged();

protected:
    double interval() const override { return pollInterval(); }
    void pass() override;

private:
    PublishedSnapshot<QList<Entry>> m_published;  // main thread only
    const std::shared_ptr<SMCReader> m_reader;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::SensorsMonitor::Entry)
