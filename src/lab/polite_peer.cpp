/*
 * Looks for a known profiler or system monitor and turns the result into one flag for
 * SamplingDemand: the switch is on and a peer is active. A scan gets its names from the shared
 * process snapshot, at once or after a walk, and scanNames matches them through findPeer and
 * stores the outcome through publish. When the active state changes, or the switch is applied,
 * samplingReplanNeeded follows, with the flag written before it.
 */
#include "lab/polite_peer.h"

#include "foundation/visible_text.h"
#include "lab/process_name_snapshot.h"
#include "lab/repeating_timer.h"
#include "platform/process_table_reader.h"
#include "platform/window_system.h"
#include "sampling/sampling_demand.h"
#include "settings/settings_keys.h"

namespace vantle {

// The instance is created on first use and never deleted, so no destructor of it runs at exit.
PolitePeer& PolitePeer::shared() {
    static PolitePeer* instance = new PolitePeer;
    return *instance;
}

PolitePeer::PolitePeer() {
    // The connections below react only to later changes, so the starting state is written here.
    publishPeer();
    connect(this, &PolitePeer::isPeerActiveChanged, this, &PolitePeer::publishPeer);
    SettingsKeys::politePeer.onChange(this, [this] { publishPeer(); });
}

// Both halves count: with the switch off the flag is false even while m_isPeerActive still holds
// true from the last scan.
void PolitePeer::publishPeer() { SamplingDemand::setPeerRunning(isEnabled() && isPeerActive()); }

void PolitePeer::requestReplan() {
    publishPeer();
    Q_EMIT samplingReplanNeeded();
}

bool PolitePeer::isEnabled() { return SettingsKeys::politePeer.value(); }

const QSet<QString>& PolitePeer::peers() {
    static const QSet<QString> names{// The macOS profilers and monitors.
                                     "Activity Monitor", "Instruments", "powermetrics", "sample", "spindump",
                                     "fs_usage", "leaks", "heap", "MallocStackLogging", "sysdiagnose",
                                     // The same kinds of tool on Linux. Valgrind's tools follow their own rule below.
                                     "perf", "valgrind", "heaptrack", "strace", "ltrace", "bpftrace", "sysprof",
                                     "hotspot", "gnome-system-monitor", "plasma-systemmonitor", "top", "htop", "btop",
                                     "powertop"};
    return names;
}

namespace {

// A valgrind tool runs as "<tool>-<platform>" (memcheck-amd64-linux), which
// the kernel cuts to 15 bytes and whose command line names valgrind instead.
bool isValgrindTool(QStringView shortName) {
    static const char* const tools[] = {"memcheck", "cachegrind", "callgrind", "helgrind", "drd",
                                        "massif",   "dhat",       "lackey",    "exp-bbv"};
    for (const char* tool : tools) {
        const QLatin1String prefix(tool);
        // The length test keeps at() in range and asks for at least one character after the
        // hyphen: "drd-x" has 5 characters against 3 + 1 and passes, "drd-" has 4 and fails.
        if (shortName.size() > prefix.size() + 1 && shortName.startsWith(prefix) &&
            shortName.at(prefix.size()) == QLatin1Char('-')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<QString> PolitePeer::findPeer(const std::optional<QStringList>& processNames,
                                            const std::function<std::optional<QString>()>& frontmostName) {
    if (!processNames) return std::nullopt;
    const QSet<QString>& known = peers();
    for (const QString& name : *processNames) {
        // Runs over every process every few seconds: no copies for a name without a folder.
        const QStringView shortView = ProcessNameSnapshot::shortName(name);
        // Equal lengths mean that the name has no slash. For "/usr/bin/htop" the short name is
        // "htop", and the full text is looked up as well.
        const bool bare = shortView.size() == name.size();
        const QString shortName = bare ? name : shortView.toString();
        // The set lookups are case-sensitive and need the whole name; the later tests also accept
        // "instruments" in any case and longer names that contain "activity monitor".
        if (known.contains(shortName) || (!bare && known.contains(name)) ||
            shortView.compare(QLatin1String("instruments"), Qt::CaseInsensitive) == 0 ||
            shortView.contains(QLatin1String("activity monitor"), Qt::CaseInsensitive) || isValgrindTool(shortView)) {
            // Matched by a prefix or a part: the rest is whatever the process was named.
            return VisibleText::name(shortName);
        }
    }
    // Reached only when no process name matched. An empty function counts as no focused
    // application.
    const std::optional<QString> frontmost = frontmostName ? frontmostName() : std::nullopt;
    if (frontmost && !frontmost->isEmpty() && known.contains(*frontmost)) return frontmost;
    return std::nullopt;
}

std::optional<QString> PolitePeer::frontmostApplicationName() {
    const std::optional<int> pid = platform::WindowSystem::activeWindowProcessId();
    if (!pid) return std::nullopt;
    platform::ProcessTableReader reader;
    platform::ProcessStat process;
    if (!reader.read(*pid, process)) return std::nullopt;
    return QString::fromUtf8(process.name.data(), static_cast<qsizetype>(process.name.size()));
}

void PolitePeer::start() {
    // The old timer goes first, so a repeated start leaves one timer, and a start with the switch
    // off leaves none.
    delete m_timer;
    m_timer = nullptr;
    if (!isEnabled()) {
        publish(false, QString());
        return;
    }
    m_timer = startRepeatingTimer(this, kScanInterval, &PolitePeer::scan);
    scan();
}

void PolitePeer::scan() {
    // Read only while enabled: the shared snapshot costs a walk of the table.
    if (!isEnabled()) {
        scanNames(std::nullopt, &frontmostApplicationName);
        return;
    }
    // The names may arrive after the switch has been turned off, which is why scanNames tests
    // isEnabled again.
    ProcessNameSnapshot::shared().withNames(
        this, [this](const std::optional<QStringList>& names) { scanNames(names, &frontmostApplicationName); });
}

void PolitePeer::scanNames(const std::optional<QStringList>& processNames,
                           const std::function<std::optional<QString>()>& frontmostName) {
    const std::optional<QString> peer = isEnabled() ? findPeer(processNames, frontmostName) : std::nullopt;
    // Only a change between active and inactive asks for a replan. When "htop" gives way to
    // "perf", the name changes but the sampling flag does not.
    if (publish(peer.has_value(), peer.value_or(QString()))) requestReplan();
}

void PolitePeer::applyPreference() {
    start();
    // Asked for even if start changed nothing, as when the switch is turned on and no peer runs.
    requestReplan();
}

bool PolitePeer::publish(bool active, const QString& name) {
    // exchange stores the new value and returns the old one in a single atomic step, so readers on
    // other threads see either state whole.
    const bool changed = m_isPeerActive.exchange(active) != active;
    if (changed) Q_EMIT isPeerActiveChanged();
    if (m_peerName != name) {
        m_peerName = name;
        Q_EMIT peerNameChanged();
    }
    return changed;
}

}  // namespace vantle
