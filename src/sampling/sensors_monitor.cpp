/*
 * Builds the list of temperature and fan rows from an SMC reader and publishes it when it changes.
 * A pass, queued by the timer or by refresh(), does the slow reading on the monitor's queue, then
 * hands the finished rows to the main thread, the only place the published snapshot is touched. If
 * the SMC cannot be opened, the pass still goes through, with an empty list.
 */
#include "sampling/sensors_monitor.h"

#include "sampling/hardware_label_mapper.h"
#include "sampling/monitor_activity.h"

#include <cmath>

namespace vantle {

namespace {

// Takes two calls: keyInfo tells the key's size and type, and readKey must send them back to get
// the bytes. None means no usable speed for this key.
std::optional<long> fanSpeed(SMCReader& reader, const QString& key) {
    // Opens unless open or barred by the platform; the next key tries again.
    if (!reader.open()) return std::nullopt;
    platform::SMCKeyData info;
    info.key = platform::fourCharCode(key);
    info.data8 = static_cast<std::uint8_t>(platform::SMCCommand::keyInfo);
    const auto described = reader.call(info);
    if (!described || described->result != platform::kSMCSuccess) return std::nullopt;
    platform::SMCKeyData read;
    read.key = info.key;
    read.dataSize = described->dataSize;
    read.dataType = described->dataType;
    read.dataAttributes = described->dataAttributes;
    read.data8 = static_cast<std::uint8_t>(platform::SMCCommand::readKey);
    const auto data = reader.call(read);
    if (!data || data->result != platform::kSMCSuccess) return std::nullopt;
    // Decoded by the key's type (fan speeds are fpe2 or "flt "): the raw first
    // two bytes of an fpe2 value are four times the speed.
    const auto decoded = SMCReader::decodeNumber(described->dataType, data->bytes);
    // With no decoder for the type, the first two bytes count as a big-endian whole number: 0x04
    // 0xB0 gives 4 * 256 + 176 = 1200.
    const double speed = decoded ? *decoded : data->bytes[0] * 256.0 + data->bytes[1];
    if (!std::isfinite(speed)) return std::nullopt;
    const long rpm = std::lround(speed);
    // Checked after rounding: 0.4 becomes 0 and is dropped, so a fan at rest gets no row.
    if (rpm < 1 || rpm > 19999) return std::nullopt;
    return rpm;
}

}  // namespace

SensorsMonitor& SensorsMonitor::shared() {
    // Kept for the life of the process; the reader is the shared one, never destroyed.
    static SensorsMonitor* instance = new SensorsMonitor(
        std::shared_ptr<SMCReader>(&SMCReader::shared(), [](SMCReader*) {}));
    return *instance;
}

SensorsMonitor::SensorsMonitor(std::shared_ptr<SMCReader> reader)
    : SamplingMonitor(QStringLiteral("kelvas.sensors")), m_reader(std::move(reader)) {}

SensorsMonitor::~SensorsMonitor() { shutDown(); }

const QStringList& SensorsMonitor::fanKeys() {
    static const QStringList keys = {"F0Ac", "F1Ac", "F2Ac", "F0Mn", "F1Mn", "F0Md", "F1Md"};
    return keys;
}

double SensorsMonitor::pollInterval() {
    // Visibility is asked first, so an open UI keeps the short interval even while a peer runs.
    if (MonitorActivity::isUIVisible()) return 1.5;
    if (MonitorActivity::shouldYieldToPeer()) return 8;
    return 4;
}

// Needs no running timer. The queue is serial, so this pass cannot overlap a timed one.
void SensorsMonitor::refresh() {
    onQueue([this] { pass(); });
}

void SensorsMonitor::pass() {
    // The capture calls collectEntries here, on the queue; only the lambda's body runs on the main
    // thread.
    toMain([this, entries = collectEntries(*m_reader)]() mutable {
        if (m_published.take(std::move(entries))) Q_EMIT snapshotChanged();
    });
}

QList<SensorsMonitor::Entry> SensorsMonitor::collectEntries(SMCReader& reader) {
    QList<Entry> entries;
    const auto temperatures = reader.keyedTemperatures();
    for (size_t i = 0; i < temperatures.size() && i < static_cast<size_t>(maxTemperatures); ++i) {
        const auto& [key, celsius] = temperatures[i];
        const auto label = HardwareLabelMapper::sensorLabel(key);
        // The prefix keeps temperature and fan ids apart. A reading of 54.6 is shown as "55".
        entries.append(Entry{"t-" + key, key, label.name, label.description, QString::asprintf("%.0f", celsius),
                             QStringLiteral("°C"), QStringLiteral("Temperatures")});
    }
    for (const QString& key : fanKeys()) {
        const auto rpm = fanSpeed(reader, key);
        if (!rpm) continue;
        entries.append(Entry{"f-" + key, key, HardwareLabelMapper::fanLabel(key), std::nullopt, QString::number(*rpm),
                             QStringLiteral("RPM"), QStringLiteral("Fans")});
    }
    return entries;
}

}  // namespace vantle
