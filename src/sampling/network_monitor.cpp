#include "sampling/network_monitor.h"

#include "foundation/visible_text.h"
#include "platform/interface_address_reader.h"
#include "sampling/counter_step.h"
#include "sampling/monitor_activity.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vantle {

NetworkMonitor& NetworkMonitor::shared() {
    // Kept for the life of the process.
    static NetworkMonitor* instance = new NetworkMonitor;
    return *instance;
}

NetworkMonitor::NetworkMonitor(const QString& root)
    : SamplingMonitor(QStringLiteral("kelvas.network")),
      m_root(root),
      m_routes(root),
      m_counters(root),
      m_fallbackCounters{platform::InterfaceCountersReader(root), platform::InterfaceCountersReader(root),
                         platform::InterfaceCountersReader(root)},
      m_wireless(root) {}

NetworkMonitor::~NetworkMonitor() { shutDown(); }

double NetworkMonitor::interval() const { return MonitorActivity::intervalFactor(); }

void NetworkMonitor::sample() { sampleAt(Clock::now()); }

void NetworkMonitor::sampleAt(Clock::time_point now) {
    ++m_metadataTick;
    const bool lookUp = m_metadataTick % metadataRefreshEvery == 0 || !m_cachedIface;
    if (lookUp) m_cachedIface = primaryInterface();
    if (!m_cachedIface) {
        m_lastSample.reset();
        publishUnavailable();
        return;
    }
    const QString iface = *m_cachedIface;

    NetworkSnapshot sample;
    // Anyone who may make a device names it (a tunnel, a veth pair): the files
    // are read under the name as it is, it is shown only in the shown form.
    sample.interfaceName = VisibleText::name(iface);
    sample.isAvailable = true;
    const auto counters = m_counters.read(iface);
    if (!counters) {
        // No baseline across a failed read: the next reading is not compared
        // with zeros, and the interface is looked up again (it may be gone).
        m_lastSample.reset();
        m_cachedIface.reset();
    } else {
        // Counters of another interface are no baseline either.
        if (m_lastSample && m_lastSampleInterface == iface) {
            const double dt = std::chrono::duration<double>(now - *m_lastSample).count();
            if (dt > 0.2) {
                sample.downloadMbps = rateMbps(counters->receivedBytes, m_lastDown, dt);
                sample.uploadMbps = rateMbps(counters->sentBytes, m_lastUp, dt);
            }
        }
        m_lastDown = counters->receivedBytes;
        m_lastUp = counters->sentBytes;
        m_lastSample = now;
        m_lastSampleInterface = iface;
    }

    if (lookUp) {
        m_cachedIP = platform::InterfaceAddressReader::ipv4Address(iface).value_or(QStringLiteral("—"));
        m_cachedSSID = readWiFiSSID(iface).value_or(QString());
    }
    sample.localIP = m_cachedIP;
    sample.wifiSSID = m_cachedSSID;

    toMain([this, sample = std::move(sample)] { publish(sample); });
}

std::optional<QString> NetworkMonitor::primaryInterface() {
    if (auto name = m_routes.defaultInterface()) return name;
    for (size_t i = 0; i < kFallbackNames.size(); ++i) {
        const QString candidate = QString::fromLatin1(kFallbackNames[i]);
        // Kept, so that a name this machine does not have is not asked for on every pass.
        const auto counters = m_fallbackCounters[i].read(candidate);
        if (counters && (counters->receivedBytes != 0 || counters->sentBytes != 0)) return candidate;
    }
    return std::nullopt;
}

std::optional<QString> NetworkMonitor::readWiFiSSID(const QString& interfaceName) {
    if (!m_wireless.isWireless(interfaceName)) return std::nullopt;
    // Anyone nearby names a network: it is shown and used in the shown form.
    const std::optional<QString> name = m_wireless.joinedNetworkName(interfaceName);
    if (!name) return std::nullopt;
    return VisibleText::name(*name);
}

double NetworkMonitor::rateMbps(std::uint64_t now, std::uint64_t before, double seconds) {
    if (!(seconds > 0)) return 0;
    const std::uint64_t bytes = CounterStep::between(before, now, seconds, kMaxInterfaceBytesPerSecond);
    return static_cast<double>(bytes) * 8.0 / seconds / 1'000'000.0;
}

void NetworkMonitor::publishUnavailable() {
    toMain([this] {
        // The address and network name stay as last read.
        NetworkSnapshot next = snapshot();
        next.interfaceName = QStringLiteral("—");
        next.downloadMbps = 0;
        next.uploadMbps = 0;
        next.isAvailable = false;
        publish(next);
    });
}

void NetworkMonitor::publish(const NetworkSnapshot& next) {
    if (m_published.take(next)) Q_EMIT snapshotChanged();
    // A pass without an interface leaves the histories as they were.
    if (next.isAvailable && MonitorActivity::isUIVisible()) {
        m_downloadHistory.append(next.downloadMbps);
        m_uploadHistory.append(next.uploadMbps);
        m_downloadHistory.publish();
        Q_EMIT downloadHistoryChanged();
        m_uploadHistory.publish();
        Q_EMIT uploadHistoryChanged();
    }
    Q_EMIT passed();
}

void NetworkMonitor::applyVisibilityToHistories() {
    if (m_downloadHistory.applyVisibility()) Q_EMIT downloadHistoryChanged();
    if (m_uploadHistory.applyVisibility()) Q_EMIT uploadHistoryChanged();
}

QString NetworkMonitor::formatRate(double mbps) {
    char buffer[kRateTextCapacity];
    const int length = formatRate(mbps, buffer);
    return length ? QString::fromLatin1(buffer, length) : QStringLiteral("—");
}

int NetworkMonitor::formatRate(double mbps, std::span<char, kRateTextCapacity> buffer) {
    if (std::isinf(mbps) && mbps > 0) return 0;
    double value = mbps;
    int precision = 2;
    const char* unit = " Mbps";
    if (mbps >= 1000) {
        value = mbps / 1000;
        precision = 1;
        unit = " Gbps";
    } else if (mbps >= 100) {
        precision = 0;
    } else if (mbps >= 10) {
        precision = 1;
    } else if (!(mbps >= 0.01)) {
        value = 0;
        precision = 0;
    }
    // to_chars ignores the user's locale: always a decimal point.
    char* const end = buffer.data() + buffer.size();
    const auto [last, error] = std::to_chars(buffer.data(), end, value, std::chars_format::fixed, precision);
    constexpr int unitLength = 5;
    if (error != std::errc() || end - last < unitLength) return 0;
    std::memcpy(last, unit, unitLength);
    return static_cast<int>(last + unitLength - buffer.data());
}

}  // namespace vantle
