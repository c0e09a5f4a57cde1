/*
 * Checks the translation tables against lists kept here by hand, against the program's sources and
 * against the installed fonts. The key list fixes which keys each language must hold, and the
 * quoted texts fix the exact wording of many English entries. Further tests scan the sources for
 * the keys they look up, compare placeholders between languages, follow the fallback of a lookup
 * and check the script of the Chinese texts. The tests only read the tables, so their order does
 * not matter, but the log folder texts depend on the environment set up before the tests run.
 */
#include "foundation/localization_tables.h"
#include "support/build_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QMultiHash>
#include <QSet>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// One row of the quoted English texts. Both strings are UTF-8 and have to go through
// QString::fromUtf8 before a comparison, since texts such as "Search fonts…" and "Temp warn °C"
// hold characters outside ASCII.
struct KeyText {
    // The plain key, without the "*" that the key list puts behind keys only English has:
    // "battery.copyDiag" here stands for "battery.copyDiag*" there. A star copied into this column
    // would make the lookup miss and return the key itself.
    const char* key;
    const char* text;
};

// Every key by group; "*" marks the keys only English has.
// clang-format off
const char* const kAllKeys[] = {
    "accent.blue", "accent.cyan", "accent.green", "accent.orange", "accent.pink", "accent.purple",
    "accent.red",
    "accessible.graph", "accessible.graphOf", "accessible.moveDown", "accessible.moveUp", "accessible.reading",
    "accessible.whyHot",
    "advisor.liveSpecs", "advisor.suggestion", "advisor.title",
    "alerts.advisorSubtitle", "alerts.advisorTitle", "alerts.banners", "alerts.batteryLow",
    "alerts.colorHint", "alerts.colorThresholds", "alerts.cpuGreen", "alerts.cpuOrange", "alerts.cpuPct",
    "alerts.cpuRed", "alerts.gpuPct", "alerts.proactive", "alerts.ramPct", "alerts.resetColors",
    "alerts.subtitle", "alerts.tempCrit", "alerts.tempGreen", "alerts.tempOrange", "alerts.tempRed",
    "alerts.tempWarn", "alerts.thresholds", "alerts.title",
    "appearance.accent", "appearance.accent.preview", "appearance.fontCount", "appearance.fontCount.one",
    "appearance.fontCurrent",
    "appearance.fontEmpty", "appearance.fontFamily", "appearance.fontFamily.hint", "appearance.fontFavorite",
    "appearance.fontOFL", "appearance.fontSearch", "appearance.fontSize", "appearance.fontUnfavorite",
    "appearance.language", "appearance.monitorUI", "appearance.monitorUI.hint", "appearance.pangram",
    "appearance.reset", "appearance.sections", "appearance.showFans", "appearance.showPerCore",
    "appearance.showProcesses", "appearance.subtitle", "appearance.theme", "appearance.theme.dark",
    "appearance.theme.hint", "appearance.theme.ips", "appearance.theme.lcd", "appearance.theme.light",
    "appearance.theme.miniled", "appearance.theme.oled", "appearance.theme.system", "appearance.title",
    "battery.copyDiag*", "battery.copyDiag.hint*", "battery.lowAuto*", "battery.lowAuto.hint*",
    "battery.lowDim*", "battery.lowMute*", "battery.lowNotify*",
    "btn.run", "btn.running", "btn.start", "btn.stop",
    "chat.apiKey", "chat.compose", "chat.getKey", "chat.needsSetup", "chat.openAPI", "chat.openAPI.hint",
    "chat.openAPI.main", "chat.privacy", "chat.providers", "chat.subtab.api", "chat.subtab.chat",
    "chat.subtitle", "chat.title",
    "cleaner.leftovers", "cleaner.none", "cleaner.removeSelected", "cleaner.scanning", "cleaner.scanningLeft",
    "cleaner.trash",
    "common.cancel", "common.clear", "common.close", "common.copy", "common.enable", "common.quit",
    "common.refresh", "common.removeKey", "common.reset", "common.saveKey", "common.send",
    "cpu.power60",
    "density.comfortable", "density.compact", "density.spacious",
    "detective.whyHot",
    "dev.copied.env", "dev.copied.fonts", "dev.copied.json", "dev.copied.sample", "dev.copied.sensor",
    "dev.copied.ui", "dev.copyJSON", "dev.copySensor", "dev.copyUIConfig", "dev.envManifest", "dev.fontMap",
    "dev.highSample", "dev.import", "dev.import.fail", "dev.import.ok", "dev.importHint", "dev.openLogs",
    "dev.pingCDN", "dev.pinging", "dev.rawSensors", "dev.revealApp", "dev.revealed", "dev.sampleStats",
    "dev.shuffleAccent", "dev.shuffled", "dev.subtitle", "dev.surprise", "dev.surprise.hint", "dev.title",
    "dev.uiConfig", "dev.verbose",
    "duel.expand", "duel.host", "duel.join", "duel.local", "duel.room", "duel.title", "duel.you",
    "font.category.all", "font.category.display", "font.category.favorites", "font.category.mono",
    "font.category.sans", "font.category.script", "font.category.serif", "font.large", "font.medium",
    "font.small", "font.xlarge",
    "general.channel*", "general.checkUpdates", "general.clearLogs", "general.compileFarm",
    "general.compileFarm.hint", "general.developerMode", "general.developerMode.hint",
    "general.enableLogging", "general.enableLogging.hint", "general.idleAggressive", "general.idleBalanced",
    "general.idleEfficiency", "general.idleHint", "general.idleProfile", "general.installLocation",
    "general.installedSha*", "general.launchAtLogin", "general.launchAtLogin.req", "general.launchCLI",
    "general.openLogs", "general.openSite*", "general.remoteZipSha*", "general.shaMatch*",
    "general.shaUnknown*", "general.title", "general.version", "general.whatsNew*",
    "general.whatsNew.dismiss*",
    "lab.alibi", "lab.alibi.copy", "lab.alibi.hint", "lab.budget", "lab.budget.goal", "lab.budget.hint",
    "lab.chaos", "lab.chaos.hint", "lab.cloak", "lab.cloak.hint", "lab.confess", "lab.confess.dismiss",
    "lab.confess.hint", "lab.copied", "lab.cosplay", "lab.cosplay.enable", "lab.cosplay.hint",
    "lab.detective", "lab.detective.copy", "lab.detective.refresh", "lab.duel", "lab.duel.show", "lab.farm",
    "lab.farm.hint", "lab.forecast", "lab.forecast.hint", "lab.ghost", "lab.ghost.hint", "lab.haiku",
    "lab.haiku.hint", "lab.horizon", "lab.idleSpicy", "lab.jump", "lab.ledger", "lab.ledger.clear",
    "lab.meeting.hush", "lab.noBuilds", "lab.noConfess", "lab.open", "lab.overnight", "lab.overnight.hint",
    "lab.peer", "lab.peer.active", "lab.peer.hint", "lab.peer.idle", "lab.preset.build", "lab.preset.full",
    "lab.preset.quiet", "lab.presets", "lab.receipt", "lab.receipt.copy", "lab.receipt.hint",
    "lab.receipt.reset", "lab.roulette", "lab.roulette.hint", "lab.roulette.spin", "lab.sampling",
    "lab.scrub", "lab.scrub.hint", "lab.scrub.needMore", "lab.scrub.now", "lab.sidebar.section",
    "lab.snapshot", "lab.snapshot.copied", "lab.snapshot.export", "lab.snapshot.hint", "lab.speedtest",
    "lab.speedtest.hint", "lab.subtitle", "lab.title", "lab.toc.alibi", "lab.toc.budget", "lab.toc.chaos",
    "lab.toc.cloak", "lab.toc.confess", "lab.toc.cosplay", "lab.toc.detective", "lab.toc.duel",
    "lab.toc.farm", "lab.toc.forecast", "lab.toc.ghost", "lab.toc.haiku", "lab.toc.overnight", "lab.toc.peer",
    "lab.toc.receipt", "lab.toc.roulette", "lab.toc.scrub", "lab.toc.snapshot", "lab.toc.speedtest",
    "lab.toc.weather", "lab.toc.whisper", "lab.toc.widget", "lab.weather", "lab.weather.hint",
    "lab.weather.menubar", "lab.whisper", "lab.whisper.hint", "lab.whisper.sensitivity", "lab.widget",
    "lab.widget.hide", "lab.widget.hint", "lab.widget.show",
    "layout.compact", "layout.inline", "layout.minimal",
    "menubar.density", "menubar.layout", "menubar.leftClick", "menubar.openMain", "menubar.preset.desktop*",
    "menubar.preset.laptop*", "menubar.preset.minimal*", "menubar.presets*", "menubar.presets.hint*",
    "menubar.presets.restore*", "menubar.reset", "menubar.slots", "menubar.subtitle", "menubar.title",
    "menubar.whisper", "menubar.whisper.hint", "menubar.whisper.sensitivity", "menubar.whisper.toggle",
    "monitor.benchTitle", "monitor.benchmark", "monitor.bitcoin", "monitor.multi", "monitor.network",
    "monitor.oneCore", "monitor.panels", "monitor.solo", "monitor.stress", "monitor.stressTitle",
    "monitor.subtitle", "monitor.title", "monitor.tools", "monitor.weather",
    "panel.battery", "panel.cleaner", "panel.cpu", "panel.disk", "panel.gpu", "panel.memory", "panel.network",
    "panel.sensors", "panel.settings",
    "processes.col.cpu", "processes.col.ram", "processes.copyPID", "processes.devOnly", "processes.none",
    "processes.quit", "processes.reveal", "processes.sigkill", "processes.sigterm", "processes.topCpu",
    "processes.topRam", "processes.whyHot",
    "row.batteryHealth*", "row.benchmark", "row.bitcoin", "row.chemicalGauge*", "row.clock", "row.compressed",
    "row.download", "row.ip", "row.loadAvg", "row.loading", "row.location", "row.lowPower", "row.noSensors",
    "row.on", "row.packDrain*", "row.power", "row.pressure", "row.read", "row.sensorsTip", "row.status",
    "row.stress", "row.swap", "row.temperature", "row.tip", "row.topEnergy*", "row.topEnergy.hint*",
    "row.upload", "row.uptime", "row.usage", "row.weather", "row.wifi", "row.wired", "row.write",
    "section.battery", "section.cpu", "section.disk", "section.gpu", "section.memory", "section.network",
    "section.sensors", "section.tools", "section.tools.summary",
    "settings.alerts", "settings.appearance", "settings.developer", "settings.general", "settings.menubar",
    "settings.monitor", "settings.subtitle", "settings.title",
    "slot.battery", "slot.btc", "slot.cpu", "slot.network", "slot.power", "slot.ram", "slot.temp",
    "slot.weather",
    "tab.advisor", "tab.chat", "tab.cleaner", "tab.lab", "tab.monitor", "tab.settings",
    "temp.estimatedBanner*",
    "tidewell.discover*", "tidewell.hint*", "tidewell.open*",
    "tips.gotIt", "tips.quick", "tips.title",
    "ui.legacy", "ui.modern", "ui.glassdeck",
    "cores", "live", "openVantle*", "openMainWindow",
};
// clang-format on

// The English texts the interface quotes, exactly. A comment marks a text
// that names the Linux counterpart of a macOS place (docs/ARCHITECTURE.md).
const KeyText kQuotedEnglish[] = {
    {"accent.blue", "Blue"},
    {"accent.cyan", "Cyan"},
    {"accent.green", "Green"},
    {"accent.orange", "Orange"},
    {"accent.pink", "Pink"},
    {"accent.purple", "Purple"},
    {"alerts.advisorSubtitle", "Warning thresholds and notification behavior for the Advisor tab."},
    {"alerts.advisorTitle", "System Advisor alerts"},
    {"alerts.banners", "Desktop banners for critical temps"},  // Linux
    {"alerts.batteryLow", "Battery low %"},
    {"alerts.colorHint", "Customize when CPU % and temp turn green / orange / red. Available without Developer Mode."},
    {"alerts.colorThresholds", "Color thresholds (rings & menubar)"},
    {"alerts.cpuGreen", "CPU green below %"},
    {"alerts.cpuOrange", "CPU orange below %"},
    {"alerts.cpuPct", "CPU %"},
    {"alerts.cpuRed", "CPU red from %"},
    {"alerts.gpuPct", "GPU %"},
    {"alerts.proactive", "Proactive alerts in chat"},
    {"alerts.ramPct", "RAM %"},
    {"alerts.tempCrit", "Temp critical °C"},
    {"alerts.tempWarn", "Temp warn °C"},
    {"alerts.thresholds", "Warning thresholds"},
    {"appearance.accent", "Accent color"},
    {"appearance.accent.preview", "Preview accent"},
    {"appearance.fontCount", "%d fonts"},
    {"appearance.fontCurrent", "Current"},
    {"appearance.fontEmpty", "No fonts match."},
    {"appearance.fontFamily", "UI font"},
    {"appearance.fontFamily.hint",
     "50+ Google Fonts (OFL) bundled offline. Search, categories, and favorites help you find one fast."},
    {"appearance.fontFavorite", "Favorite"},
    {"appearance.fontOFL", "Google Fonts · SIL Open Font License (bundled offline)."},
    {"appearance.fontSearch", "Search fonts…"},
    {"appearance.fontSize", "Font size"},
    {"appearance.fontUnfavorite", "Unfavorite"},
    {"appearance.language", "Language"},
    {"appearance.monitorUI", "Monitor UI"},
    {"appearance.monitorUI.hint",
     "Modern = Dialwise-style sections. Legacy = compact classic. New style = glass dashboard layout."},
    {"appearance.pangram", "The quick brown fox — 0123456789"},
    {"appearance.reset", "Reset appearance defaults"},
    {"appearance.sections", "Monitor sections"},
    {"appearance.showFans", "Show fans / sensors detail"},
    {"appearance.showPerCore", "Show per-core bars"},
    {"appearance.showProcesses", "Show top processes"},
    {"appearance.subtitle", "Theme, UI font, size, language, and monitor layout."},
    {"appearance.theme", "Display mode"},
    {"appearance.theme.dark", "Dark"},
    {"appearance.theme.hint",
     "Light & Dark are classic chrome. OLED / IPS / LCD / Mini LED tune blacks, contrast, and panel character. System follows the desktop."},  // Linux
    {"appearance.theme.ips", "IPS"},
    {"appearance.theme.lcd", "LCD"},
    {"appearance.theme.light", "Light"},
    {"appearance.theme.miniled", "Mini LED"},
    {"appearance.theme.oled", "OLED"},
    {"appearance.theme.system", "System"},
    {"appearance.title", "Display"},
    {"battery.copyDiag", "Copy battery diagnostics"},
    {"battery.copyDiag.hint", "Copies pmset / UPower / sysfs / chemical SoC compare for support."},  // Linux
    {"battery.lowAuto", "Low-battery automation"},
    {"battery.lowAuto.hint", "At 20%/10%: notify, dim monitor panel, mute stress tools (Settings)."},
    {"battery.lowDim", "Dim panel when ≤20%"},
    {"battery.lowMute", "Mute stress tools when ≤20%"},
    {"battery.lowNotify", "Notify at 20% / 10%"},
    {"btn.run", "Run"},
    {"btn.running", "Running…"},
    {"btn.start", "Start"},
    {"btn.stop", "Stop"},
    {"chat.subtab.api", "API"},
    {"chat.subtab.chat", "Chat"},
    {"density.comfortable", "Comfortable"},
    {"density.compact", "Compact"},
    {"density.spacious", "Spacious"},
    {"dev.copied.env", "Environment manifest copied"},
    {"dev.copied.fonts", "Font catalog copied"},
    {"dev.copied.json", "JSON snapshot copied"},
    {"dev.copied.sample", "Sample-loop stats copied"},
    {"dev.copied.sensor", "Sensor dump copied"},
    {"dev.copied.ui", "UI config copied"},
    {"dev.copyJSON", "Copy snapshot JSON"},
    {"dev.copySensor", "Copy sensor dump"},
    {"dev.copyUIConfig", "Copy UI config JSON"},
    {"dev.envManifest", "Copy environment manifest"},
    {"dev.fontMap", "Copy font catalog map"},
    {"dev.highSample", "Force high sample rate (~0.75s CPU)"},
    {"dev.import", "Import UI config"},
    {"dev.import.fail", "Import failed — check JSON"},
    {"dev.import.ok", "UI config imported"},
    {"dev.importHint", "Paste a config JSON below, then Import."},
    {"dev.openLogs", "Open log folder"},
    {"dev.pingCDN", "Ping update CDN"},
    {"dev.pinging", "Pinging…"},
    {"dev.rawSensors", "Prefer raw sensor detail in Monitor"},
    {"dev.revealApp", "Reveal app in file manager"},  // Linux
    {"dev.revealed", "Revealed in file manager"},     // Linux
    {"dev.sampleStats", "Copy sample-loop stats"},
    {"dev.shuffleAccent", "Shuffle accent 4s"},
    {"dev.shuffled", "Accent shuffled (restores in 4s)"},
    {"dev.subtitle",
     "Power tools for debugging and advanced sampling. Turn off Developer Mode in General to hide this tab."},
    {"dev.surprise", "Surprise toolkit"},
    {"dev.surprise.hint", "Diagnostics & toys for people who open Dev Mode on purpose."},
    {"dev.title", "Developer"},
    {"dev.uiConfig", "UI config"},
    {"dev.verbose", "Enable Logging → ~/state/Vantle"},  // Linux
    {"font.category.all", "All"},
    {"font.category.display", "Display"},
    {"font.category.favorites", "★"},
    {"font.category.mono", "Mono"},
    {"font.category.sans", "Sans"},
    {"font.category.script", "Script"},
    {"font.category.serif", "Serif"},
    {"font.large", "Large"},
    {"font.medium", "Medium"},
    {"font.small", "Small"},
    {"font.xlarge", "Extra Large"},
    {"general.channel", "Channel"},
    {"general.checkUpdates", "Check for Updates"},
    {"general.clearLogs", "Clear logs"},
    {"general.compileFarm", "Compile-farm mode"},
    {"general.compileFarm.hint",
     "Detect gcc/clang/rustc/ninja, boost sampling while building, then cool down."},  // Linux
    {"general.developerMode", "Developer Mode"},
    {"general.developerMode.hint", "Unlocks the Developer settings tab and process tools."},
    {"general.enableLogging", "Enable Logging"},
    {"general.enableLogging.hint", "Write local diagnostics to ~/state/Vantle (kelvas.log). Never uploaded."},  // Linux
    {"general.idleAggressive", "Efficient (default · low CPU)"},
    {"general.idleBalanced", "Snappy (higher CPU)"},
    {"general.idleEfficiency", "Sampling efficiency"},
    {"general.idleHint",
     "Efficient (default) samples the menubar every few seconds so Vantle stays out of the system monitor. Snappy updates faster when the UI is open. Turn off the Power menubar slot if you still see high CPU."},  // Linux
    {"general.idleProfile", "Idle profile"},
    {"general.installLocation", "Install location"},
    {"general.installedSha", "Installed binary SHA"},
    {"general.launchAtLogin", "Launch at Login"},
    {"general.launchCLI", "Launch CLI"},
    {"general.openLogs", "Open log folder"},
    {"general.openSite", "Open website"},
    {"general.remoteZipSha", "Remote ZIP SHA"},
    {"general.title", "General"},
    {"general.version", "Version"},
    {"general.whatsNew", "What's new in this build"},
    {"general.whatsNew.dismiss", "Dismiss"},
    {"lab.alibi", "Process alibi"},
    {"lab.alibi.copy", "Copy alibi"},
    {"lab.alibi.hint", "Copy a timestamped Markdown snapshot for tickets / Reddit / IT."},
    {"lab.budget", "SOC budget"},
    {"lab.budget.goal", "Daily goal (Wh)"},
    {"lab.budget.hint", "Daily energy goal (estimated Wh from package power). Local only; resets at midnight."},
    {"lab.chaos", "Chaos blip"},
    {"lab.chaos.hint", "⚠️ Short self-stress (0.5–2s) to demo sensors. Off by default. Do not spam."},
    {"lab.cloak", "Meeting cloak"},
    {"lab.cloak.hint", "When Zoom/Teams/Webex is running, hush the menubar (local process names only)."},
    {"lab.confess", "Cooling confession"},
    {"lab.confess.dismiss", "Dismiss"},
    {"lab.confess.hint", "After a Heatwave/Storm cools to Clear/Breezy, a 3-panel recap appears."},
    {"lab.copied", "Copied"},
    {"lab.cosplay", "Throttle cosplay"},
    {"lab.cosplay.hint", "Menubar flair when hot/busy. Pure theater — does not throttle your computer."},  // Linux
    {"lab.detective", "Why is my computer hot?"},                                                          // Linux
    {"lab.detective.copy", "Copy report"},
    {"lab.detective.refresh", "Refresh report"},
    {"lab.duel", "Stress duel (LAN)"},
    {"lab.farm", "Compile-farm"},
    {"lab.farm.hint", "Detect gcc / clang / rustc / ninja, boost sampling while building, then cool down."},  // Linux
    {"lab.forecast", "Thermal forecast"},
    {"lab.forecast.hint", "Naive slope from recent temps — not weather science. Experimental only."},
    {"lab.ghost", "Ghost-load radar"},
    {"lab.ghost.hint", "Approx CPU-minutes last hour — quiet processes that still burn power."},
    {"lab.haiku", "Heat haiku"},
    {"lab.haiku.hint", "Three-line nonsense from temp, load, weather, and top process."},
    {"lab.jump", "Jump to"},
    {"lab.ledger", "Build ledger"},
    {"lab.ledger.clear", "Clear ledger"},
    {"lab.open", "Open Lab"},
    {"lab.overnight", "Overnight watch"},
    {"lab.overnight.hint", "While Vantle runs: max temp/CPU and minutes above 80°C for today."},
    {"lab.peer", "Polite peer"},
    {"lab.peer.active", "Peer active — sampling eased"},
    {"lab.peer.hint",
     "When the system monitor / Instruments / powermetrics is running, ease sampling so tools don't fight."},  // Linux
    {"lab.peer.idle", "No peer profilers detected"},
    {"lab.preset.build", "Build day"},
    {"lab.preset.full", "Full stats"},
    {"lab.preset.quiet", "Quiet day"},
    {"lab.presets", "Presets"},
    {"lab.receipt", "Power receipt"},
    {"lab.receipt.copy", "Copy receipt"},
    {"lab.receipt.hint", "Estimated energy this session from package power (not a wall meter)."},
    {"lab.receipt.reset", "Reset session"},
    {"lab.roulette", "Core roulette"},
    {"lab.roulette.hint", "Pick the busiest (or a random) core. No stakes."},
    {"lab.scrub", "Time-scrub"},
    {"lab.scrub.hint", "Last ~90s of CPU, temperature, and package power. Drag to scrub."},
    {"lab.scrub.now", "Jump to now"},
    {"lab.sidebar.section", "Experimental Features"},
    {"lab.snapshot", "Snapshot card"},
    {"lab.snapshot.copied", "Card saved"},
    {"lab.snapshot.export", "Export & share"},
    {"lab.snapshot.hint", "One-shot local snapshot (.kelvascard). Share it as a file — no cloud, no fleet server."},
    {"lab.speedtest", "Network speed test"},
    {"lab.speedtest.hint",
     "Measures ping, download, and upload via Cloudflare’s public speed endpoints. No account. Experimental only."},
    {"lab.subtitle",
     "Experimental tools (beta, local only) — weather, detective, ghost-load, power, whisper, meetings, builds, duel."},
    {"lab.title", "Lab"},
    {"lab.toc.alibi", "Alibi"},
    {"lab.toc.budget", "Budget"},
    {"lab.toc.chaos", "Chaos"},
    {"lab.toc.cloak", "Cloak"},
    {"lab.toc.confess", "Confess"},
    {"lab.toc.cosplay", "Cosplay"},
    {"lab.toc.detective", "Detective"},
    {"lab.toc.duel", "Duel"},
    {"lab.toc.farm", "Farm"},
    {"lab.toc.forecast", "Forecast"},
    {"lab.toc.ghost", "Ghost"},
    {"lab.toc.haiku", "Haiku"},
    {"lab.toc.overnight", "Overnight"},
    {"lab.toc.peer", "Peer"},
    {"lab.toc.receipt", "Receipt"},
    {"lab.toc.roulette", "Roulette"},
    {"lab.toc.scrub", "Scrub"},
    {"lab.toc.snapshot", "Share"},
    {"lab.toc.speedtest", "Speed test"},
    {"lab.toc.weather", "Weather"},
    {"lab.toc.whisper", "Whisper"},
    {"lab.toc.widget", "Widget"},
    {"lab.weather", "Thermal weather"},
    {"lab.weather.hint", "Maps load + temp into Clear → Storm. Optional menubar slot."},
    {"lab.weather.menubar", "Show weather in menubar"},
    {"lab.whisper", "Whisper menubar"},
    {"lab.whisper.hint", "Hide stats until CPU, heat, battery, or builds get interesting."},
    {"lab.whisper.sensitivity", "Sensitivity"},
    {"lab.widget", "Desktop widget"},
    {"lab.widget.hide", "Hide widget"},
    {"lab.widget.hint", "Floating mini panel with thermal weather + temperature (beta stand-in for WidgetKit)."},
    {"lab.widget.show", "Show widget"},
    {"layout.compact", "Compact"},
    {"layout.inline", "Inline"},
    {"layout.minimal", "Minimal"},
    {"menubar.layout", "Menu Bar Layout"},
    {"menubar.preset.desktop", "Desktop"},
    {"menubar.preset.laptop", "Laptop"},
    {"menubar.preset.minimal", "Minimal"},
    {"menubar.presets", "Presets"},
    {"menubar.presets.hint",
     "Laptop = CPU · Temp · Battery. Desktop = CPU · Temp · RAM · Network. Minimal = CPU only. Power slot is optional (uses more CPU)."},
    {"menubar.presets.restore", "Restore previous slots"},
    {"menubar.subtitle", "Choose layout and which stats appear in the top-right menubar."},
    {"menubar.title", "Menu bar icon"},
    {"menubar.whisper", "Whisper mode"},
    {"menubar.whisper.hint", "Hide stats until CPU, heat, battery, or builds get interesting."},
    {"menubar.whisper.sensitivity", "Sensitivity"},
    {"menubar.whisper.toggle", "Whisper when calm"},
    {"monitor.benchmark", "Show Benchmark"},
    {"monitor.network", "Show Network"},
    {"monitor.panels", "Visible panels"},
    {"monitor.solo", "Solo Mode (one panel open)"},
    {"monitor.stress", "Show Stress Test"},
    {"monitor.subtitle", "Control which panels and tools appear on the Monitor tab."},
    {"monitor.title", "Monitor sections"},
    {"monitor.weather", "Show weather on Network"},
    {"panel.battery", "Battery & Power"},
    {"panel.cleaner", "Cleaner"},
    {"panel.cpu", "CPU"},
    {"panel.disk", "Disk"},
    {"panel.gpu", "GPU"},
    {"panel.memory", "Memory"},
    {"panel.network", "Network"},
    {"panel.sensors", "Sensors"},
    {"panel.settings", "Settings"},
    {"processes.col.cpu", "CPU"},
    {"processes.col.ram", "RAM"},
    {"processes.none", "Sampling…"},
    {"processes.topCpu", "Top processes (CPU)"},
    {"processes.topRam", "Top processes (RAM)"},
    {"row.batteryHealth", "Battery health"},
    {"row.benchmark", "Benchmark"},
    {"row.bitcoin", "Bitcoin"},
    {"row.chemicalGauge", "Chemical gauge"},
    {"row.clock", "Clock"},
    {"row.compressed", "Compressed"},
    {"row.download", "Download"},
    {"row.ip", "IP"},
    {"row.loadAvg", "Load avg"},
    {"row.loading", "Loading…"},
    {"row.location", "Location"},
    {"row.lowPower", "Power Saver"},  // Linux
    {"row.noSensors", "No temperature or fan sensors found"},
    {"row.on", "On"},
    {"row.packDrain", "Pack power (1h)"},
    {"row.power", "Power"},
    {"row.pressure", "Pressure"},
    {"row.read", "Read"},
    {"row.sensorsTip", "SMC keys vary by chip — CPU temp still shown above"},
    {"row.status", "Status"},
    {"row.stress", "Stress Test"},
    {"row.swap", "Swap used"},
    {"row.temperature", "Temperature"},
    {"row.tip", "Tip"},
    {"row.topEnergy", "Top CPU (energy proxy)"},
    {"row.topEnergy.hint",
     "Linux has no public per-app energy API; CPU% is the best free proxy. Use Tidewell for deeper drain attribution."},  // Linux
    {"row.upload", "Upload"},
    {"row.uptime", "Uptime"},
    {"row.usage", "Usage"},
    {"row.weather", "Weather"},
    {"row.wifi", "Wi-Fi"},
    {"row.wired", "Wired"},
    {"row.write", "Write"},
    {"section.battery", "Battery & Power"},
    {"section.cpu", "CPU"},
    {"section.disk", "Disk"},
    {"section.gpu", "GPU"},
    {"section.memory", "Memory"},
    {"section.network", "Network"},
    {"section.sensors", "Sensors"},
    {"section.tools", "Stress & Benchmark"},
    {"section.tools.summary", "Stress & Benchmark"},
    {"settings.alerts", "Alerts"},
    {"settings.appearance", "Appearance"},
    {"settings.developer", "Developer"},
    {"settings.general", "General"},
    {"settings.menubar", "Menubar"},
    {"settings.monitor", "Monitor"},
    {"settings.subtitle", "Monitor layout, menubar, alerts, and startup options."},
    {"settings.title", "Settings"},
    {"slot.battery", "Battery"},
    {"slot.btc", "Bitcoin"},
    {"slot.cpu", "CPU"},
    {"slot.network", "Network"},
    {"slot.power", "Power"},
    {"slot.ram", "RAM"},
    {"slot.temp", "Temp"},
    {"slot.weather", "Thermal weather"},
    {"tab.advisor", "Advisor"},
    {"tab.chat", "Chat"},
    {"tab.cleaner", "Cleaner"},
    {"tab.lab", "Lab"},
    {"tab.monitor", "Monitor"},
    {"tab.settings", "Settings"},
    {"temp.estimatedBanner", "Temperature estimated on this machine"},  // Linux
    {"tidewell.discover", "See battery drain attribution (Tidewell)"},
    {"tidewell.hint",
     "Tidewell attributes which apps drain battery — opens the app if installed, otherwise the download page."},
    {"tidewell.open", "Open Tidewell — battery drain attribution"},
    {"ui.legacy", "Legacy"},
    {"ui.modern", "Modern (Dialwise-style)"},
    {"ui.glassdeck", "New style"},
    {"live", "Live"},
    {"openMainWindow", "Open main window"},
};

// The test main points $XDG_STATE_HOME at "state" in the private home.
const QString kLogsFolder = QStringLiteral("~/state/Vantle");

// Turns the key list into the set a table must hold: with true the keys of English, with false the
// ones all languages share. Since the result is a set, an entry listed twice counts once, and the
// sizes asserted by the tests below count distinct keys.
QSet<QString> expectedKeys(bool withEnglishOnly) {
    QSet<QString> keys;
    for (const char* entry : kAllKeys) {
        QString key = QString::fromUtf8(entry);
        // The star is a mark in the list and not part of the key, so it is noted first and then
        // cut off. "battery.copyDiag*" gives "battery.copyDiag" when English-only keys are wanted
        // and nothing otherwise, while "btn.run" goes in either way.
        const bool englishOnly = key.endsWith(QLatin1Char('*'));
        if (englishOnly) key.chop(1);
        if (withEnglishOnly || !englishOnly) keys.insert(key);
    }
    return keys;
}

// The keys one language holds itself, read from its table and not through lookup(). A lookup falls
// back to English and would hide a key the language lacks.
QSet<QString> keysOf(AppLanguage language) {
    const QHash<QString, QString>& table = LocalizationTables::table(language);
    return {table.keyBegin(), table.keyEnd()};
}

// printf conversions as the callers fill them ("%d", "%@", "%.1f", …); a
// percent sign followed by a blank or punctuation is a plain percent sign.
QStringList placeholdersIn(const QString& text) {
    // A blank is left out of the flags although printf allows it as one. With it, "CPU % and temp"
    // would yield the conversion "% a", because "a" is a valid conversion letter. "%.1f" matches
    // as a whole, and in "20%/10%:" neither percent sign is followed by a conversion. The "@" at
    // the end is no printf letter but the mark for inserted text that "Get a key: %@" uses.
    static const QRegularExpression conversion(
        QStringLiteral("%[-+#0]*\\d*(?:\\.\\d+)?(?:hh|h|ll|l|L|q|z|j|t)?[diouxXeEfFgGaAcspn@]"));
    // The conversions are kept in text order and with repeats, so comparing two lists also notices
    // a swapped or doubled placeholder.
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();) found << it.next().captured();
    return found;
}

// Tells whether a code point belongs to Chinese text: CJK punctuation such as "。", the main block
// of unified ideographs, or the full-width forms such as "：" and "，". Code points outside these
// three ranges, the rarer ideographs of the extension blocks among them, count as not Chinese.
// Both the translation test and the font test rest on this, so a wider range here also asks more
// of the fonts.
bool isCJK(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Fixes the raw value and the native name of each language, and the way back from the raw value. A
// change to a raw value breaks whatever still holds the old one, since the parser accepts no other
// spelling.
TEST(AppLanguageTest, CasesRawValuesAndNativeNamesInPickerOrder) {
    const struct {
        AppLanguage language;
        const char* rawValue;
        const char* nativeName;
    } cases[] = {
        {AppLanguage::english, "en", "English"},
        {AppLanguage::chinese, "zh", "繁體中文"},
        {AppLanguage::spanish, "es", "Español"},
        {AppLanguage::german, "de", "Deutsch"},
    };
    // Filled from the rows, so the order of the rows is the order expected of the picker. The
    // final comparison is of whole lists: a language added to the program but not to the rows
    // fails it, and so do two rows that change places.
    QList<AppLanguage> order;
    for (const auto& c : cases) {
        order << c.language;
        EXPECT_EQ(appLanguageRawValue(c.language), QString::fromUtf8(c.rawValue));
        EXPECT_EQ(appLanguageNativeName(c.language), QString::fromUtf8(c.nativeName));
        EXPECT_EQ(appLanguageFromRawValue(QString::fromUtf8(c.rawValue)), c.language);
    }
    EXPECT_EQ(allAppLanguages(), order);
}

// The raw value must match exactly. Letter case is not folded ("EN", "Zh"), blanks are not trimmed
// (" en"), a region is not cut off ("en-US"), and neither the enumerator's name nor the native
// name is accepted. The result is an empty optional and not English, so a caller can tell an
// unknown value from a chosen language.
TEST(AppLanguageTest, AnyOtherRawValueIsNoLanguage) {
    for (const char* raw : {"", "EN", "Zh", "fr", "en-US", " en", "english", "繁體中文"}) {
        EXPECT_EQ(appLanguageFromRawValue(QString::fromUtf8(raw)), std::nullopt) << raw;
    }
}

// English is the table the others fall back to, so it has to hold the shared keys and the
// English-only ones alike. The sets must be equal: a key added to the table but not to the list
// fails just as a lost one does.
TEST(LocalizationTablesTest, EnglishHoldsEveryKey) {
    const QSet<QString> expected = expectedKeys(true);
    // Guards the list itself before it is used as the measure. Adding or removing a key means
    // changing the list, the table and this number together; a key typed twice in the list in
    // place of another shows up here as a count one too low.
    ASSERT_EQ(expected.size(), 430);
    EXPECT_EQ(keysOf(AppLanguage::english), expected);
}

// The dotted keys the sources look up by a literal, with the file of each.
// Keys built at run time ("panel." + a raw value) are left to their types' tests.
QMultiHash<QString, QString> keysLookedUpInTheSources() {
    // Matches a call to one of the four functions with a dotted key as a literal, after at most
    // one simple argument: lookup(AppLanguage::english, QStringLiteral("btn.run")) gives
    // "btn.run". The blanks may include line breaks, so a wrapped call is found too. A prefix such
    // as "panel." does not match, as a word has to follow the last dot before the closing quote,
    // and keys without a dot, such as "live", are not collected. The raw string needs its own
    // delimiter because the pattern contains a parenthesis followed by a quote.
    static const QRegularExpression call(QStringLiteral(
        R"re(\b(?:localized|localizedCount|text|lookup)\(\s*(?:[\w:]+\s*,\s*)?(?:QStringLiteral\(|QLatin1String\()?"([a-z]\w*(?:\.\w+)+)")re"));
    // A key looked up in several places is stored once for each of them, so counting has to go
    // through uniqueKeys(); the plain size would count calls.
    QMultiHash<QString, QString> keys;
    // The sources are found relative to the fixtures folder, so moving either one breaks this
    // path. A wrong path raises no error here: the iterator finds no files and the result is
    // empty, which the caller has to check.
    const QString sources = QDir::cleanPath(test::fixturesDir() + "/../../src");
    QDirIterator files(sources, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Leaves out the files whose names start with localization_tables, so that the tables' own
        // code does not count as a user of a key.
        if (path.contains(QLatin1String("/localization_tables"))) continue;
        QFile file(path);
        // A file that can't be opened is passed over and its keys go unchecked. The caller's
        // minimum count notices this only when many files are affected.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString code = QString::fromUtf8(file.readAll());
        // Capture 1 is the key without its quotes. The path is stored relative to the source
        // folder: the length of the folder's path plus one also drops the slash, so
        // "<sources>/a/b.cpp" becomes "a/b.cpp".
        for (auto it = call.globalMatch(code); it.hasNext();)
            keys.insert(it.next().captured(1), path.mid(sources.size() + 1));
    }
    return keys;
}

// A lookup of an unknown key raises no error but returns the key, so a misspelled one would appear
// on the screen as it stands. This test finds such keys in the sources. It asks for English alone,
// because the other languages fall back to it.
TEST(LocalizationTablesTest, EveryKeyTheCodeLooksUpIsInEnglish) {
    const QMultiHash<QString, QString> used = keysLookedUpInTheSources();
    // Reading the sources worked: the settings pages alone ask for many.
    ASSERT_GT(used.uniqueKeys().size(), 100);
    // One key known to be in use shows that the pattern captures keys in the expected form, which
    // the count alone would not.
    ASSERT_TRUE(used.contains(QStringLiteral("settings.title")));
    const QHash<QString, QString>& english = LocalizationTables::table(AppLanguage::english);
    // Each key is tested once, however many calls use it. For a key found in several files the
    // message names only one of them, so search the sources for the others.
    for (const QString& key : used.uniqueKeys()) {
        EXPECT_TRUE(english.contains(key)) << key.toStdString() << " in " << used.value(key).toStdString();
    }
}

// The three translations must hold the shared keys and nothing else. A missing translation fails,
// and so does a translation added for a key still starred in the list: take the star off,
// translate the key in all three languages, and raise the count below by one.
TEST(LocalizationTablesTest, OtherLanguagesHoldTheSameSharedKeys) {
    const QSet<QString> expected = expectedKeys(false);
    // The 430 English keys less the 31 starred ones. If this number and the English one move by
    // the same amount, a shared key was added or removed; if only the English one moves, it was an
    // English-only key.
    ASSERT_EQ(expected.size(), 399);
    for (AppLanguage language : {AppLanguage::chinese, AppLanguage::spanish, AppLanguage::german}) {
        EXPECT_EQ(keysOf(language), expected) << appLanguageRawValue(language).toStdString();
    }
}

// A caller fills in its values by these marks, so a translation that drops, adds or changes one
// would give wrong output in that language only. The test covers each text of each table: 430
// English ones and three times 399 others, 1627 in all.
TEST(LocalizationTablesTest, OnlyTheCountingAndFormatTextsCarryPlaceholdersInEveryLanguage) {
    // Only the keys that carry a placeholder are listed. Both forms of the font count keep "%d",
    // the singular one too, so the number can be filled in the same way for either.
    const QHash<QString, QStringList> expected{
        {QStringLiteral("appearance.fontCount"), {QStringLiteral("%d")}},
        {QStringLiteral("appearance.fontCount.one"), {QStringLiteral("%d")}},
        {QStringLiteral("chat.getKey"), {QStringLiteral("%@")}},
        {QStringLiteral("chat.needsSetup"), {QStringLiteral("%@")}},
    };
    for (AppLanguage language : allAppLanguages()) {
        const QHash<QString, QString>& table = LocalizationTables::table(language);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // For a key that is not in the map, value() returns an empty list, so all other texts
            // must contain no conversion at all. That also catches a percent sign that slips in
            // front of a letter by accident, as in "20%d".
            EXPECT_EQ(placeholdersIn(it.value()), expected.value(it.key()))
                << appLanguageRawValue(language).toStdString() << " " << it.key().toStdString() << ": "
                << it.value().toStdString();
        }
    }
}

// Goes through lookup(), as callers do, and compares character by character, down to the ellipsis
// and the dashes. Keys that are not in the quoted list, "accent.red" for one, are held to exist by
// the key test but may change their wording. Two of the texts name the log folder and match only
// with the state folder the test main sets.
TEST(LocalizationTablesTest, QuotedEnglishTextsAreExact) {
    for (const KeyText& quoted : kQuotedEnglish) {
        EXPECT_EQ(LocalizationTables::lookup(AppLanguage::english, QString::fromUtf8(quoted.key)),
                  QString::fromUtf8(quoted.text))
            << quoted.key;
    }
}

TEST(LocalizationTablesTest, QuotedTextsOfEveryLanguage) {
    const struct {
        const char* key;
        // The language's enum value is the index into this array, so the enumerators must count
        // from 0 in the order English, Chinese, Spanish, German. A new language needs another
        // column in each row and a larger array, or the index would run past the end.
        const char* texts[4];  // in picker order
    } rows[] = {
        {"appearance.language", {"Language", "語言", "Idioma", "Sprache"}},
        {"appearance.fontCount", {"%d fonts", "%d 個字型", "%d fuentes", "%d Schriften"}},
        {"appearance.fontCount.one", {"%d font", "%d 個字型", "%d fuente", "%d Schrift"}},
        {"chat.getKey", {"Get a key: %@", "取得密鑰：%@", "Clave: %@", "Schlüssel: %@"}},
        {"chat.needsSetup",
         {"Set up %@ before chatting.", "請先設定 %@ 再聊天。", "Configura %@ primero.", "%@ einrichten."}},
        {"font.category.favorites", {"★", "★", "★", "★"}},
    };
    // Looks at the same few keys in all languages side by side. For Chinese the singular and the
    // plural font count are the same text, but both keys must still be there, since the key is
    // chosen without regard to the language.
    for (const auto& row : rows) {
        for (AppLanguage language : allAppLanguages()) {
            EXPECT_EQ(LocalizationTables::lookup(language, QString::fromUtf8(row.key)),
                      QString::fromUtf8(row.texts[static_cast<int>(language)]))
                << row.key << " " << appLanguageRawValue(language).toStdString();
        }
    }
}

// The folder in these texts follows the environment and can't be a fixed part of a translation.
// Each language has to show it in both texts, so a translation that spells out some other folder
// fails.
TEST(LocalizationTablesTest, LogsFolderTextsShowTheRealFolderInEveryLanguage) {
    for (AppLanguage language : allAppLanguages()) {
        for (const char* key : {"dev.verbose", "general.enableLogging.hint"}) {
            const QString text = LocalizationTables::lookup(language, QString::fromUtf8(key));
            EXPECT_TRUE(text.contains(kLogsFolder)) << key << ": " << text.toStdString();
            // A brace left in the text would mean that a marker was not replaced. This is checked
            // apart from the folder, because a text could name the folder once and still carry a
            // marker elsewhere.
            EXPECT_FALSE(text.contains(QLatin1Char('{'))) << key << ": " << text.toStdString();
        }
    }
}

// Walks the three steps of a lookup in turn: the language's own table, then English, then the key
// itself. The steps also run for English, where the first two are the same table.
TEST(LocalizationTablesTest, LookupFallsBackFromTheLanguageToEnglishToTheKey) {
    const QString missing = QStringLiteral("no.such.key");
    for (AppLanguage language : allAppLanguages()) {
        // The messages below print just the key, so the trace adds which language was being
        // tested.
        SCOPED_TRACE(appLanguageRawValue(language).toStdString());
        const QHash<QString, QString>& own = LocalizationTables::table(language);
        // The language's own text, for every key it holds, sharing the table's
        // copy rather than allocating one.
        for (auto it = own.cbegin(); it != own.cend(); ++it) {
            // The text must equal the table's entry and share its buffer, which a copied QString
            // does until one of the copies is changed. Text built during the lookup would be equal
            // but fail the second check, so replacements such as the log folder have to be made in
            // the table beforehand.
            const QString text = LocalizationTables::lookup(language, it.key());
            EXPECT_EQ(text, it.value());
            EXPECT_TRUE(text.isSharedWith(it.value())) << it.key().toStdString();
        }
        // English for the keys only English has.
        for (const QString& key : expectedKeys(true) - expectedKeys(false)) {
            // The difference of the two sets is the 31 starred keys. For Chinese, Spanish and
            // German their own table has no entry, so the text can only come from the English one.
            EXPECT_EQ(LocalizationTables::lookup(language, key),
                      LocalizationTables::table(AppLanguage::english).value(key))
                << key.toStdString();
        }
        // The loop above compares two answers of the code under test. This line adds a fixed text,
        // so the fallback is also tied to a wording written down here.
        EXPECT_EQ(LocalizationTables::lookup(language, QStringLiteral("battery.copyDiag")),
                  QStringLiteral("Copy battery diagnostics"));
        // The key itself, unchanged, when no table holds it: also a key that
        // differs from a real one only in letter case or surrounding blanks.
        for (const QString& key :
             {missing, QStringLiteral("Appearance.language"), QStringLiteral("BTN.RUN"), QStringLiteral(" btn.run"),
              QStringLiteral("btn.run "), QStringLiteral("btn"), QString()}) {
            // The key comes back as it was given, neither trimmed nor changed in case, so a caller
            // can detect a miss by comparing the result with the key. "btn" shows that the first
            // part of a dotted key finds nothing by itself.
            EXPECT_EQ(LocalizationTables::lookup(language, key), key) << key.toStdString();
        }
    }
}

// Looks for entries left in English. Chinese can be judged text by text from its characters;
// Spanish and German share the alphabet with English, so for them only the number of equal texts
// is limited.
TEST(LocalizationTablesTest, TranslationsDifferFromEnglishOnlyWhereTheWordsAreTheSame) {
    // Chinese must translate everything but acronyms, product names and symbols.
    static const QRegularExpression untranslatable(QStringLiteral("^[A-Z0-9 %★\\-]*(Wi-Fi|Mini LED)?$"));
    for (const auto& [key, text] : LocalizationTables::table(AppLanguage::chinese).asKeyValueRange()) {
        // Decoded to whole code points, as isCJK() expects; a QChar may be just half of a
        // character outside the basic plane.
        const QList<uint> chars = text.toUcs4();
        const bool hasCJK = std::any_of(chars.begin(), chars.end(), [](uint c) { return isCJK(c); });
        // One Chinese character is enough, so a text may keep product names in Latin letters
        // beside it. Without any, the whole text has to fit the pattern: "CPU %" and "Mini LED"
        // pass, while "Live" fails because of its small letters.
        EXPECT_TRUE(hasCJK || untranslatable.match(text).hasMatch()) << key.toStdString() << ": " << text.toStdString();
    }
    // Spanish and German keep the English text only for names, acronyms and symbols.
    for (AppLanguage language : {AppLanguage::spanish, AppLanguage::german}) {
        const QHash<QString, QString>& table = LocalizationTables::table(language);
        const QHash<QString, QString>& english = LocalizationTables::table(AppLanguage::english);
        qsizetype unchanged = 0;
        // The comparison adds 1 for an equal text and 0 for any other. The table's keys are all
        // shared ones, so English has an entry for each of them.
        for (auto it = table.cbegin(); it != table.cend(); ++it) unchanged += it.value() == english.value(it.key());
        // The limit is a whole number: with 399 entries a quarter is 99, so at most 98 texts may
        // equal the English ones. The message names only the language; to find the entries,
        // compare the two tables.
        EXPECT_LT(unchanged, table.size() / 4) << appLanguageRawValue(language).toStdString();
    }
}

// The Chinese offered here is written in the traditional script, and a text pasted in from a
// simplified source would still pass the other Chinese checks. "請先設定" is accepted, while "请先设定"
// fails on its first and third character. The list is a selection of common characters, so extend
// it when another one slips through.
TEST(LocalizationTablesTest, ChineseIsInTraditionalScript) {
    // Characters that exist only in the simplified script.
    const QString simplifiedOnly = QStringLiteral(
        "设开关显网络录数据为这时个们请没与对热测试压电处图标简体视单钮择启动闲档储载页监温态执传记钥键资线终务"
        "风频级块区际经统辑报复杂检问题项颜连读写隐远进选还览输论门发现实验诊断应该转轮盘侦预农场闭间阶续组织样帮"
        "历汇导满爱");
    for (const auto& [key, text] : LocalizationTables::table(AppLanguage::chinese).asKeyValueRange()) {
        // Going through the list by QChar works because each character in it takes a single UTF-16
        // unit. A character beyond the basic plane would be split into two halves and need another
        // loop. A text with several listed characters is reported once for each.
        for (QChar c : simplifiedOnly) {
            EXPECT_FALSE(text.contains(c)) << key.toStdString() << ": " << text.toStdString();
        }
    }
}

// Depends on the machine as well as on the code: it passes when at least one installed font can
// draw all the Chinese characters in the table. The font classes of Qt need a QGuiApplication, so
// one must exist before this test runs.
TEST(LocalizationTablesTest, AnInstalledFontDrawsEveryChineseCharacter) {
    // A set, because the same characters recur in many texts and each needs to be asked of a font
    // just once. Latin letters, digits and symbols such as "★" are not collected, so the test says
    // nothing about them.
    QSet<char32_t> needed;
    for (const QString& text : LocalizationTables::table(AppLanguage::chinese)) {
        for (uint c : text.toUcs4()) {
            if (isCJK(c)) needed.insert(c);
        }
    }
    // Asks only for families that declare support for Traditional Chinese. The declaration does
    // not promise that each character is there, hence the check of single characters below.
    const QStringList families = QFontDatabase::families(QFontDatabase::TraditionalChinese);
    // Stops here when there is no such family, with a hint on what to install. Otherwise the loop
    // would not run and the test would end in a failure with an empty message.
    ASSERT_FALSE(families.isEmpty()) << "no font for Traditional Chinese (scripts/install-deps)";
    QStringList uncovered;
    // A single family has to cover the whole set. Two fonts that complete each other don't count,
    // even though Qt might combine them when it draws a text.
    for (const QString& family : families) {
        // The braces matter: with parentheses the compiler would read this line as the declaration
        // of a function that takes a QFont.
        const QFontMetrics metrics{QFont(family)};
        QStringList missing;
        for (char32_t c : needed) {
            if (!metrics.inFontUcs4(c)) missing << QString::fromUcs4(&c, 1);
        }
        // The first complete family settles the test, and the remaining ones are not examined.
        // Reaching the end of the loop therefore means that each family lacked something.
        if (missing.isEmpty()) return;
        // The plus signs bind tighter than the shift, so one joined string is appended for each
        // family: its name, then the characters it lacks.
        uncovered << family + QStringLiteral(": ") + missing.join(QString());
    }
    // Lists all families with their gaps, one on each line, which shows whether a single rare
    // character in a translation is the cause or the fonts are unsuitable as a whole.
    FAIL() << uncovered.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace vantle
