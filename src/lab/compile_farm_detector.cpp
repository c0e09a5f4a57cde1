/*
 * Decides from the names of running processes whether a build is under way, and asks for boosted
 * sampling during the build and a cool-down after it. Each timer tick requests the names, and the
 * answer passes through tickAt() to toolsAt() or noToolsAt(), which move the state between
 * sighted, building, cooling down and idle. State changes are published to SamplingDemand, and a
 * finished build goes to BuildLedger. Intervals are measured on Clock; the wall clock serves just
 * to date the ledger entry.
 */
#include "lab/compile_farm_detector.h"

#include "foundation/build_channel.h"
#include "foundation/number_text.h"
#include "lab/build_ledger.h"
#include "lab/process_name_snapshot.h"
#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"
#include "sampling/sampling_demand.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// std::unique removes only equal neighbours, so the sort has to come first.
QStringList sortedUnique(QStringList names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// A temperature that was not read counts as no reading at all.
double readable(double celsius) { return std::isfinite(celsius) ? celsius : 0.0; }

}  // namespace

CompileFarmDetector& CompileFarmDetector::shared() {
    static CompileFarmDetector* instance = new CompileFarmDetector;
    return *instance;
}

CompileFarmDetector::CompileFarmDetector() {
    publishBoost();
    connect(this, &CompileFarmDetector::isBuildingChanged, this, &CompileFarmDetector::publishBoost);
    connect(this, &CompileFarmDetector::isCoolingDownChanged, this, &CompileFarmDetector::publishBoost);
    // Boosting depends on the setting as well, so a change of it must be published even when
    // neither building nor cooling down changes.
    SettingsKeys::compileFarmMode.onChange(this, [this] { publishBoost(); });
}

const QSet<QString>& CompileFarmDetector::buildNames() {
    static const QSet<QString> names{
        // The macOS toolchain.
        "swiftc", "clang", "clang++", "ld", "ld-classic", "xcodebuild", "swift-frontend", "swift-driver", "metal",
        "metal-ac", "llc", "opt", "CompileAssetCatalog", "ibtool", "codesign", "dsymutil", "lipo",
        // The same kinds of tool on Linux.
        "cc1", "cc1plus", "collect2", "as", "ld.bfd", "ld.gold", "ld.lld", "mold", "rustc", "cargo", "make", "ninja",
        "cmake"};
    return names;
}

QStringList CompileFarmDetector::buildToolNames(const QStringList& processNames) {
    const QSet<QString>& names = buildNames();
    QStringList found;
    for (const QString& name : processNames) {
        const QStringView shortName = ProcessNameSnapshot::shortName(name);
        const QString tool = shortName.toString();
        // Either form of the name may match, but the short one is what gets listed.
        if (names.contains(tool) || names.contains(name)) found.append(tool);
    }
    return sortedUnique(std::move(found));
}

void CompileFarmDetector::publishBoost() {
    SamplingDemand::setBuilding(isBuilding());
    SamplingDemand::setBuildBoosting(isBoosting());
}

void CompileFarmDetector::requestReplan() {
    // Published before the signal, so whoever replans on it reads the new state.
    publishBoost();
    Q_EMIT samplingReplanNeeded();
}

bool CompileFarmDetector::isEnabled() {
    if (!BuildChannel::isPrerelease()) return false;
    return SettingsKeys::compileFarmMode.value();
}

bool CompileFarmDetector::isBoosting() const {
    if (!isEnabled()) return false;
    return isBuilding() || isCoolingDown();
}

void CompileFarmDetector::start() {
    if (!BuildChannel::isPrerelease()) return;
    // A repeated start() replaces the timer instead of leaving two running.
    stop();
    if (!isEnabled()) return;
    m_timer = startRepeatingTimer(this, kTickInterval, &CompileFarmDetector::tick);
    // Scans at once rather than after the first interval.
    tick();
}

void CompileFarmDetector::stop() {
    delete m_timer;
    m_timer = nullptr;
}

void CompileFarmDetector::applyPreference() {
    if (isEnabled()) {
        start();
        return;
    }
    stop();
    setBuilding(false);
    setCoolingDown(false);
    setMatchedNames({});
    // A build the mode cut short is forgotten, so switching it on again
    // starts from nothing rather than from the old build's times.
    resetSession();
    m_coolUntil.reset();
    requestReplan();
}

bool CompileFarmDetector::isModeOn() {
    // The bare setting, without the prerelease condition of isEnabled(). The default applies when
    // nothing is stored; a stored value that cannot be read counts as off.
    const Setting<bool>& mode = SettingsKeys::compileFarmMode;
    return mode.isStored() ? mode.stored().value_or(false) : mode.defaultValue();
}

void CompileFarmDetector::setModeOn(bool on) {
    SettingsKeys::compileFarmMode.set(on);
    applyPreference();
}

void CompileFarmDetector::tick() {
    if (!isEnabled()) return;
    ProcessNameSnapshot::shared().withNames(this, [this](const std::optional<QStringList>& names) {
        // A walk that comes in after a stop is no tick of the detector's.
        if (!isStarted()) return;
        // A walk that brought no names counts as one that found no tools.
        tickAt(Clock::now(), QDateTime::currentDateTimeUtc(), names.value_or(QStringList()),
               CPUMonitor::shared().temperature());
        Q_EMIT scanned();
    });
}

// One step of the state machine. Times, names and temperature come in as arguments, so it can be
// driven without the timer or a real process list.
void CompileFarmDetector::tickAt(Clock::time_point now, const QDateTime& wallNow, const QStringList& processNames,
                                 double temperature) {
    if (!isEnabled()) return;
    const QStringList tools = buildToolNames(processNames);
    if (tools.isEmpty()) {
        noToolsAt(now, wallNow);
    } else {
        toolsAt(now, tools, temperature);
    }
}

void CompileFarmDetector::noToolsAt(Clock::time_point now, const QDateTime& wallNow) {
    setMatchedNames({});
    if (!isBuilding()) {
        // An unconfirmed sighting is dropped by a single scan without tools, so confirmation
        // starts over at the next one.
        m_buildSince.reset();
        if (isCoolingDown() && (!m_coolUntil || now >= *m_coolUntil)) {
            setCoolingDown(false);
            requestReplan();
            DeveloperModeStore::shared().log(QStringLiteral("compile farm cool-down end"), QStringLiteral("monitor"));
        }
        return;
    }
    // Marks the first scan without tools. toolsAt() clears the mark, so a gap shorter than
    // kEndAfter between two tools does not end the build.
    if (!m_clearSince) m_clearSince = now;
    if (now - *m_clearSince < kEndAfter) return;

    // The build's length as it was measured, back from the wall clock's now.
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_sessionStart ? now - *m_sessionStart : Clock::duration(kAssumedLength));
    // Ten measured minutes ending at 12:00 give a start of 11:50, even if the wall clock was set
    // during the build.
    const QDateTime start = wallNow.addMSecs(-length.count());
    // Copied before resetSession() empties the names.
    const QStringList tools = m_sessionNames;
    const double peak = m_peakTempThisBuild;
    // The cool-down first, so the boost never lapses in between.
    m_coolUntil = now + kCoolDown;
    setCoolingDown(true);
    setBuilding(false);
    resetSession();
    BuildLedger::shared().record(start, wallNow, tools, peak);
    requestReplan();
    DeveloperModeStore::shared().log(QStringLiteral("compile farm boost end peak=%1°C tools=%2")
                                         .arg(NumberText::fixed(peak, 1), tools.join(QLatin1Char(','))),
                                     QStringLiteral("monitor"));
}

void CompileFarmDetector::toolsAt(Clock::time_point now, const QStringList& names, double temperature) {
    m_clearSince.reset();
    if (!m_buildSince) m_buildSince = now;
    // Read before setBuilding() below changes it; this tells the first confirmed scan from later
    // ones.
    const bool wasBuilding = isBuilding();
    const bool confirmed = now - *m_buildSince >= kConfirmAfter;
    setMatchedNames(names);
    setBuilding(confirmed);
    // Until the build is confirmed, a cool-down from the build before is left as it is.
    if (!confirmed) return;

    // Building is already set here, so ending the cool-down does not interrupt the boost.
    setCoolingDown(false);
    m_coolUntil.reset();
    const double celsius = readable(temperature);
    if (m_peakTempThisBuild < celsius) setPeakTemp(celsius);
    if (!wasBuilding) {
        // The session counts from the first sighting, not from the confirmation, so the wait for
        // kConfirmAfter is part of its length.
        m_sessionStart = m_buildSince;
        m_sessionNames = names;
        // Replaces the peak instead of raising it: after a build that reached 95, a new one
        // starting at 70 begins at 70.
        setPeakTemp(celsius);
        requestReplan();
        DeveloperModeStore::shared().log(
            QStringLiteral("compile farm boost start tools=") + names.join(QLatin1Char(',')),
            QStringLiteral("monitor"));
    } else {
        // Gathers the tools of all confirmed scans for the ledger: "clang, ld" followed by "cargo,
        // ld" gives "cargo, clang, ld".
        m_sessionNames = sortedUnique(m_sessionNames + names);
    }
}

// Leaves the peak and the cool-down alone: the next build sets its own peak, and the cool-down
// outlasts the session.
void CompileFarmDetector::resetSession() {
    m_buildSince.reset();
    m_clearSince.reset();
    m_sessionStart.reset();
    m_sessionNames.clear();
}

void CompileFarmDetector::setBuilding(bool building) {
    // exchange() returns the old value, so the signals go out on a real change alone, and after
    // both flags hold the new value for publishBoost() and other listeners.
    const bool changed = m_isBuilding.exchange(building) != building;
    m_forceSpeaking.store(building);
    if (!changed) return;
    Q_EMIT isBuildingChanged();
    Q_EMIT forceSpeakingChanged();
}

void CompileFarmDetector::setCoolingDown(bool coolingDown) {
    if (m_isCoolingDown.exchange(coolingDown) != coolingDown) Q_EMIT isCoolingDownChanged();
}

void CompileFarmDetector::setMatchedNames(const QStringList& names) {
    if (m_matchedNames == names) return;
    m_matchedNames = names;
    Q_EMIT matchedNamesChanged();
}

void CompileFarmDetector::setPeakTemp(double celsius) {
    if (m_peakTempThisBuild == celsius) return;
    m_peakTempThisBuild = celsius;
    Q_EMIT peakTempThisBuildChanged();
}

}  // namespace vantle
