/*
 * Turns the shared monitors' current readings into a JSON card on disk and hands its location to
 * the user. exportAndShare drives the chain: once the host's name arrives, buildPayload, folder
 * and writeCard run one after the other in the same callback. Failures travel as values, not
 * exceptions: an unusable runtime folder becomes an empty path, which writeCard turns into an
 * error text in Written, and that text is what makes ok() false.
 */
#include "lab/kelvas_snapshot_card.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/number_text.h"
#include "lab/lab_status_file.h"
#include "platform/host_name.h"
#include "platform/own_file.h"
#include "platform/pasteboard.h"
#include "platform/private_runtime_folder.h"
#include "platform/workspace.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"

namespace vantle {

KelvasCardPayload KelvasSnapshotCard::buildPayload(const QString& host) {
    const CPUSnapshot& cpu = CPUMonitor::shared().snapshot();
    const BatterySnapshot& battery = BatteryMonitor::shared().snapshot();
    const ProcessMonitor& processes = ProcessMonitor::shared();
    KelvasCardPayload card;
    card.version = BuildChannel::appVersion();
    // The fallback reaches the file name too, since writeCard takes the host from the payload: an
    // empty answer gives "Vantle-Computer-...".
    card.host = host.isEmpty() ? QStringLiteral("Computer") : host;
    card.exportedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    card.cpuName = cpu.cpuName;
    card.temperature = cpu.temperature;
    card.cpuPercent = cpu.totalUsage;
    card.packageWatts = cpu.packagePowerWatts;
    card.weather = title(ThermalWeather::current());
    card.thermalState = LabStatusFile::thermalStateText(cpu.thermalState);
    // Without a battery the payload keeps its own default, so a level that was not measured does
    // not enter the card.
    if (battery.isPresent) card.batteryPercent = battery.levelPercent;
    // A list the stopped monitor left behind is no state of now.
    if (processes.areListsCurrent()) {
        // mid() copes with a shorter list: three processes give three entries. One entry reads
        // like "clang 62%", without decimals.
        for (const ProcessSnapshot& p : processes.topByCPU().mid(0, kMaxTopProcesses)) {
            card.topProcesses.append(p.name + QLatin1Char(' ') + NumberText::fixed(p.cpuPercent, 0) + QLatin1Char('%'));
        }
    }
    return card;
}

QString KelvasSnapshotCard::folder() {
    const platform::PrivateRuntimeFolder runtime;
    return runtime.isUsable() ? runtime.path() + QStringLiteral("/cards") : QString();
}

QString KelvasSnapshotCard::safeHost(const QString& host) {
    QString safe;
    for (const QChar c : host) {
        // The limit counts UTF-16 units, as does the loop: an emoji arrives as two surrogates,
        // neither a letter nor a number, and becomes "--". A slash is replaced as well, so
        // "lab/box 1" gives "lab-box-1" and the host cannot add a folder to the path.
        if (safe.size() == kMaxHostLength) break;
        safe.append(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') ? c : QLatin1Char('-'));
    }
    return safe;
}

QString KelvasSnapshotCard::fileName(const QString& host, const QDateTime& now) {
    return QStringLiteral("Vantle-") + safeHost(host) + QLatin1Char('-') + QString::number(now.toSecsSinceEpoch()) +
           QStringLiteral(".kelvascard");
}

KelvasSnapshotCard::Written KelvasSnapshotCard::writeCard(const KelvasCardPayload& payload, const QString& folder,
                                                          const QDateTime& now) {
    // Checked before the path is put together: with an empty folder it would begin with "/" and
    // point at the file system's root.
    if (folder.isEmpty()) return {QString(), QStringLiteral("No private folder for the card.")};
    if (!platform::OwnFile::makeFolder(folder, 0700)) {
        return {QString(), QStringLiteral("Cannot create the folder ") + folder + QLatin1Char('.')};
    }
    // The name counts whole seconds, so two cards of one host within the same second share a path
    // and the later one replaces the earlier.
    const QString path = folder + QLatin1Char('/') + fileName(payload.host, now);
    if (!platform::OwnFile::write(path, payload.toJson(), 0600)) {
        return {QString(), QStringLiteral("Cannot write ") + path + QLatin1Char('.')};
    }
    return {path, QString()};
}

void KelvasSnapshotCard::exportAndShare(QObject* context, std::function<void(const Written&)> done) {
    // `done` is moved into the callback because it must outlive this call. It runs after success
    // and failure alike and is called without a test, so it must hold a callable.
    platform::HostName::ask(context, [done = std::move(done)](const QString& host) {
        const Written written = writeCard(buildPayload(host), folder(), QDateTime::currentDateTimeUtc());
        if (written.ok()) {
            platform::Workspace::showItem(written.path);
            platform::Pasteboard::setString(written.path);
        }
        done(written);
    });
}

}  // namespace vantle
