#pragma once

#include "foundation/published_snapshot.h"
#include "platform/interface_counters_reader.h"
#include "platform/network_route_reader.h"
#include "platform/wireless_network_reader.h"
#include "sampling/network_snapshot.h"
#include "sampling/reading_history.h"
#include "sampling/sampling_monitor.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vantle {

// Throughput of the primary network interface, with its name, IPv4 address and
// Wi-Fi network name, sampled every `MonitorActivity::intervalFactor()` seconds.
class NetworkMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(NetworkSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<double> downloadHistory READ downloadHistory NOTIFY downloadHistoryChanged)
    Q_PROPERTY(QList<double> uploadHistory READ uploadHistory NOTIFY uploadHistoryChanged)

public:
    using Clock = std::chrono::steady_clock;
    static constexpr int metadataRefreshEvery = 8;

    static NetworkMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit NetworkMonitor(const QString& root = QStringLiteral("/"));
    ~NetworkMonitor() override;

    void applyVisibilityToHistories();
    // A restart that takes the interval afresh: `start`.
    void startTimer() { start(); }
    // One sampling pass; on the queue only.
    void sample();
    void sampleAt(Clock::time_point now);

    // The primary interface: the default route's, else the first of en0, en1,
    // en2 with traffic. On the queue only.
    std::optional<QString> primaryInterface();
    // 4 Tb/s: past the fastest links there are (1.6 Tb/s Ethernet).
    static constexpr double kMaxInterfaceBytesPerSecond = 500e9;
    // Megabits per second from two readings of a byte counter `seconds` apart;
    // 0 when it went back or moved faster than any link.
    static double rateMbps(std::uint64_t now, std::uint64_t before, double seconds);
    // "%.1f Gbps" of the rate / 1000 from 1000 Mbps, "%.0f Mbps" from 100,
    // "%.1f Mbps" from 10, "%.2f Mbps" from 0.01, else "0 Mbps"; "—" when infinite.
    static QString formatRate(double mbps);
    // The same text into a caller's buffer, for callers that must not allocate:
    // ASCII, no terminating zero; returns its length, 0 when the rate has no
    // such text (infinite, or too large for the buffer).
    static constexpr int kRateTextCapacity = 32;
    static int formatRate(double mbps, std::span<char, kRateTextCapacity> buffer);

    // Every reading of the last pass, whole.
    const NetworkSnapshot& snapshot() const { return m_published.get(); }
    const QString& interfaceName() const { return m_published.get().interfaceName; }
    double downloadMbps() const { return m_published.get().downloadMbps; }
    double uploadMbps() const { return m_published.get().uploadMbps; }
    bool isAvailable() const { return m_published.get().isAvailable; }
    const QString& localIP() const { return m_published.get().localIP; }
    const QString& wifiSSID() const { return m_published.get().wifiSSID; }
    const QList<double>& downloadHistory() const { return m_downloadHistory.list(); }
    const QList<double>& uploadHistory() const { return m_uploadHistory.list(); }

Q_SIGNALS:
    // The readings differ from the last pass's.
    void snapshotChanged();
    // Once per pass, after its snapshot is taken, whether or not it changed
    // anything: what integrates over the passes follows this.
    void passed();
    void downloadHistoryChanged();
    void uploadHistoryChanged();

protected:
    double interval() const override;
    void pass() override { sample(); }

private:
    void publish(const NetworkSnapshot& next);
    void publishUnavailable();
    std::optional<QString> readWiFiSSID(const QString& interfaceName);

    // Published readings: main thread only.
    PublishedSnapshot<NetworkSnapshot> m_published;
    ReadingHistory<double> m_downloadHistory = ReadingHistory<double>::whileVisible(60);
    ReadingHistory<double> m_uploadHistory = ReadingHistory<double>::whileVisible(60);

    // Queue state.
    const QString m_root;
    platform::NetworkRouteReader m_routes;
    platform::InterfaceCountersReader m_counters;
    // Without a default route: the names looked at instead, each with its files.
    static constexpr std::array<const char*, 3> kFallbackNames{"en0", "en1", "en2"};
    std::array<platform::InterfaceCountersReader, kFallbackNames.size()> m_fallbackCounters;
    platform::WirelessNetworkReader m_wireless;
    std::uint64_t m_lastDown = 0;
    std::uint64_t m_lastUp = 0;
    std::optional<Clock::time_point> m_lastSample;
    QString m_lastSampleInterface;  // whose counters m_lastDown and m_lastUp are
    std::optional<QString> m_cachedIface;
    QString m_cachedIP = QStringLiteral("—");
    QString m_cachedSSID;
    int m_metadataTick = 0;
};

}  // namespace vantle
