/*
 * Turns the app's current readings into short plain texts for the clipboard and times a request to
 * the update host. The copy methods take one set of readings where they need it, pass it to a text
 * builder and hand the result to the pasteboard. The sensor dump and JSON builders take their
 * readings as arguments, while the manifest, the sample loop line and the font catalog also look
 * up shared stores or settings while they build. The ping answers later, through a callback that
 * turns the response and the elapsed time into one line.
 */
#include "tools/developer_reports.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/json_reading.h"
#include "foundation/json_writing.h"
#include "foundation/number_text.h"
#include "foundation/outside_text.h"
#include "platform/main_bundle.h"
#include "platform/pasteboard.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"
#include "sampling/cpu_monitor.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_font_catalog.h"
#include "updater/update_checker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSysInfo>

#include <cmath>
#include <memory>

namespace vantle {

namespace {

// Stands in for an optional value that is absent, so a report line keeps its label and shows that
// nothing was found.
const QString kMissingValue = QStringLiteral("—");

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A member of the manifest that is a string, cut as the update alerts cut a tag, else "?".
QString manifestMember(const QJsonObject& manifest, const char* key) {
    // A missing key yields an undefined value, which is not a string either, so an absent member
    // and one of another type, such as a number, both show as "?".
    const QJsonValue value = manifest.value(QLatin1String(key));
    return value.isString() ? OutsideText::cut(value.toString(), UpdateChecker::kMaxShownTagChars, 1)
                            : QStringLiteral("?");
}

}  // namespace

// Fills a value of its own from the shared objects, so one report is built from one set of
// readings even if the monitors move on while the text is put together.
DeveloperReports::Readings DeveloperReports::Readings::current() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    const BatterySnapshot& battery = BatteryMonitor::shared().snapshot();
    const DeveloperModeStore& store = DeveloperModeStore::shared();
    Readings r;
    r.cpu = cpu.snapshot();
    r.battery = battery;
    r.developerMode = store.isEnabled();
    r.forceHighSampleRate = store.forceHighSampleRate();
    return r;
}

// Unlike the JSON snapshot, this has no check for readings that are not finite: the dump is always
// produced, with whatever text the number formatting gives for them.
QString DeveloperReports::sensorDumpText(const Readings& r) {
    return QStringList{
        QStringLiteral("Vantle ") + BuildChannel::appVersion() + QStringLiteral(" sensor dump"),
        QStringLiteral("CPU: ") + NumberText::fixed(r.cpu.totalUsage, 1) + QStringLiteral("%  temp: ") +
            NumberText::fixed(r.cpu.temperature, 1) + QStringLiteral("°C  power: ") +
            NumberText::fixed(r.cpu.packagePowerWatts, 2) + QStringLiteral("W"),
        QStringLiteral("RAM: ") + NumberText::fixed(r.cpu.memoryUsedPercent, 1) + QStringLiteral("%"),
        QStringLiteral("Battery present: ") + boolText(r.battery.isPresent) + QStringLiteral("  level: ") +
            QString::number(r.battery.levelPercent) + QStringLiteral("%  charging: ") + boolText(r.battery.isCharging),
        QStringLiteral("Channel: ") + BuildChannel::current(),
        QStringLiteral("DevMode: ") + boolText(r.developerMode),
    }
        .join(QLatin1Char('\n'));
}

std::optional<QString> DeveloperReports::jsonSnapshotText(const Readings& r, const QDateTime& now) {
    // JSON has no way to write NaN or infinity, and QJsonValue would turn them into null. One such
    // reading therefore gives up the whole snapshot, so a reader can count on these four members
    // being numbers.
    for (double number :
         {r.cpu.totalUsage, r.cpu.temperature, r.cpu.packagePowerWatts, double(r.cpu.memoryUsedPercent)}) {
        if (!std::isfinite(number)) return std::nullopt;
    }
    // QJsonObject keeps its members sorted by key, so the order of this list does not carry over.
    // The timestamp is converted to UTC and written in whole seconds: 14:00:00 at two hours ahead
    // of UTC ends in "T12:00:00Z".
    const QJsonObject snapshot{
        {QStringLiteral("version"), BuildChannel::appVersion()},
        {QStringLiteral("channel"), BuildChannel::current()},
        {QStringLiteral("cpuPercent"), r.cpu.totalUsage},
        {QStringLiteral("tempC"), r.cpu.temperature},
        {QStringLiteral("powerW"), r.cpu.packagePowerWatts},
        {QStringLiteral("ramPercent"), double(r.cpu.memoryUsedPercent)},
        {QStringLiteral("batteryPercent"), r.battery.levelPercent},
        {QStringLiteral("batteryPresent"), r.battery.isPresent},
        {QStringLiteral("timestamp"), now.toUTC().toString(Qt::ISODate)},
    };
    return json_writing::pretty(snapshot);
}

// Without a resources path the list is empty, which the manifest shows as a count of 0 and an
// empty sample. Subfolders are not searched.
QStringList DeveloperReports::bundledFontFiles(const std::optional<QString>& resourcesPath) {
    if (!resourcesPath) return {};
    const QDir fonts(*resourcesPath + QStringLiteral("/Fonts"));
    QStringList names;
    // An unreadable folder lists nothing.
    for (const QString& name : fonts.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // The comparison is case-sensitive: "A.ttf" is listed, "A.TTF" is not.
        if (name.endsWith(QLatin1String(".ttf")) || name.endsWith(QLatin1String(".otf"))) names.append(name);
    }
    // QDir's default order ignores case; this sort goes by character code, so "Zeta.ttf" comes
    // before "alpha.ttf". The manifest's sample takes the first names of this order.
    names.sort();
    return names;
}

// Builds one "label: value" line for each fact below a title line. The font count covers the whole
// list but the sample stops at eight names: 12 fonts give "fontsBundled: 12" and eight names,
// while 3 fonts give all three, since mid() stops at the end of the list.
QString DeveloperReports::environmentManifestText() {
    const std::optional<QString> resources = platform::MainBundle::resourcesPath();
    const QStringList fonts = bundledFontFiles(resources);
    const DisplayPreferencesStore& display = DisplayPreferencesStore::shared();
    return QStringList{
        QStringLiteral("Vantle environment manifest"),
        QStringLiteral("version: ") + BuildChannel::appVersion(),
        QStringLiteral("channel: ") + BuildChannel::current(),
        QStringLiteral("bundle: ") + platform::MainBundle::bundlePath(),
        QStringLiteral("exec: ") + platform::MainBundle::executablePath().value_or(kMissingValue),
        QStringLiteral("resources: ") + resources.value_or(kMissingValue),
        QStringLiteral("fontsBundled: ") + QString::number(fonts.size()),
        QStringLiteral("fontSample: ") + fonts.mid(0, 8).join(QStringLiteral(", ")),
        QStringLiteral("logs: ") + DeveloperModeStore::logsDirectoryForDisplay(),
        QStringLiteral("appearance: ") + rawValue(display.appearanceMode()),
        QStringLiteral("uiFont: ") + UIFontCatalog::choice(display.fontFamilyID()).family,
        QStringLiteral("updateURL: ") + UpdateChecker::primaryManifestURL().toString(),
        QStringLiteral("pid: ") + QString::number(QCoreApplication::applicationPid()),
        QStringLiteral("host: ") + QSysInfo::machineHostName(),
        QStringLiteral("os: ") + QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") +
            QSysInfo::kernelVersion() + QStringLiteral(")"),
    }
        .join(QLatin1Char('\n'));
}

// The idle profile is not part of the readings: it is looked up in the user defaults at the time
// of the call, so the same readings can give a different line after that setting changes.
QString DeveloperReports::sampleLoopLine(const Readings& r) {
    const std::optional<QString> profile = platform::UserDefaults::shared().stringValue(SettingsKeys::idleProfile);
    return QStringLiteral("sampleLoop  cpu=") + NumberText::fixed(r.cpu.totalUsage, 1) + QStringLiteral("%  temp=") +
           NumberText::fixed(r.cpu.temperature, 1) + QStringLiteral("°C  power=") +
           NumberText::fixed(r.cpu.packagePowerWatts, 2) + QStringLiteral("W  highRate=") +
           boolText(r.forceHighSampleRate) + QStringLiteral("  idleProfile=") + profile.value_or(kMissingValue);
}

// The title carries the number of choices, so a pasted list that was cut short can be noticed.
// Each choice then takes one line with its id, family and category.
QString DeveloperReports::fontCatalogText() {
    const QList<UIFontCatalog::Choice>& choices = UIFontCatalog::allChoices();
    QStringList lines{QStringLiteral("Vantle UI font catalog (") + QString::number(choices.size()) +
                      QStringLiteral(")")};
    for (const UIFontCatalog::Choice& choice : choices) {
        lines.append(choice.id + QStringLiteral(" → ") + choice.family + QStringLiteral(" [") +
                     rawValue(choice.category) + QStringLiteral("]"));
    }
    return lines.join(QLatin1Char('\n'));
}

void DeveloperReports::copySensorDump() { platform::Pasteboard::setString(sensorDumpText(Readings::current())); }

void DeveloperReports::copyJSONSnapshot() {
    // The time is taken here and passed in, which lets the builder give the same text for the same
    // arguments.
    if (const auto text = jsonSnapshotText(Readings::current(), QDateTime::currentDateTimeUtc())) {
        platform::Pasteboard::setString(*text);
    }
}

void DeveloperReports::copyEnvironmentManifest() {
    platform::Pasteboard::setString(environmentManifestText());
    DeveloperModeStore::shared().log(QStringLiteral("environment manifest copied"), QStringLiteral("app"));
}

void DeveloperReports::copySampleLoopLine() { platform::Pasteboard::setString(sampleLoopLine(Readings::current())); }

void DeveloperReports::copyFontCatalog() { platform::Pasteboard::setString(fontCatalogText()); }

void DeveloperReports::pingUpdateCDN(std::function<void(const QString&)> completion) {
    pingUpdateCDN(PinnedSession::shared(), UpdateChecker::primaryManifestURL(), std::move(completion));
}

// The time runs from just before the request is handed to the session until its callback runs, so
// it covers the whole exchange and any wait before it, not the network round trip alone.
void DeveloperReports::pingUpdateCDN(PinnedSession& session, const QUrl& manifest,
                                     std::function<void(const QString&)> completion) {
    // The answer arrives after this function has returned, so the callback shares ownership of the
    // clock instead of referring to a local one.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    PinnedSession::Limits limits;
    // Only the timeout is replaced; the other limits keep their defaults.
    limits.timeoutMs = kPingTimeoutMs;
    session.get(
        manifest, QCoreApplication::instance(),
        [clock, completion = std::move(completion)](const PinnedSession::Response& response) {
            completion(cdnPingResultText(response, clock->elapsed()));
        },
        limits);
}

// A failed request shows its error text and no status. Otherwise the status is shown as it came:
// status 200 after 84 ms with the body "{}" gives "CDN HTTP 200 in 84ms latest=? beta=? exp=?".
QString DeveloperReports::cdnPingResultText(const PinnedSession::Response& response, qint64 milliseconds) {
    const QString elapsed = QString::number(milliseconds) + QStringLiteral("ms");
    if (response.failure != PinnedSession::Failure::none) {
        return QStringLiteral("CDN ping failed: ") + response.errorText + QStringLiteral(" (") + elapsed +
               QStringLiteral(")");
    }
    // Stays empty when there is no body or it does not parse as a JSON object, so the line then
    // ends after the time.
    QString suffix;
    if (response.body) {
        if (const std::optional<QJsonObject> manifest = json_reading::object(*response.body)) {
            suffix = QStringLiteral(" latest=") + manifestMember(*manifest, "latest") + QStringLiteral(" beta=") +
                     manifestMember(*manifest, "beta") + QStringLiteral(" exp=") +
                     manifestMember(*manifest, "experimental");
        }
    }
    return QStringLiteral("CDN HTTP ") + QString::number(response.httpStatus) + QStringLiteral(" in ") + elapsed +
           suffix;
}

// Falls back to the bundle path when the path of the executable is not known.
void DeveloperReports::revealAppBundle() {
    platform::Workspace::showItem(platform::MainBundle::executablePath().value_or(platform::MainBundle::bundlePath()));
}

}  // namespace vantle
