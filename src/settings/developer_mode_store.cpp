/*
 * Keeps four developer switches in atomics backed by the settings, and writes a diagnostics log
 * through one serial queue. A setter updates the atomic, then the setting, then signals, so a slot
 * connected directly reads the new value. log() checks the switch and formats on the calling
 * thread, then queues the line; rotation, appending and clearing happen on the queue, so they
 * never overlap and file order follows queue order.
 */
#include "settings/developer_mode_store.h"

#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/workspace.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantle {

namespace {

// The log rotates once its file has reached this size (before the next line).
constexpr qint64 kLogRotationBytes = 5 * 1024 * 1024;
// The log names networks and programs: for the user alone.
constexpr mode_t kLogFileMode = 0600;
const char kNoteText[] = "Vantle logging moved to kelvas.log (Enable Logging)\n";

QString inLogsFolder(const QString& name) { return DeveloperModeStore::logsDirectory() + "/" + name; }

// Checked after each append, so a deleted note comes back with the next logged line.
void writeNoteIfAbsent() {
    const QString path = inLogsFolder(QStringLiteral("verbose.log"));
    if (QFileInfo::exists(path)) return;
    // Only a pointer to the real log: without it nothing is lost.
    static_cast<void>(platform::OwnFile::write(path, kNoteText, kLogFileMode));
}

}  // namespace

DeveloperModeStore& DeveloperModeStore::shared() {
    // Never deleted, so no destructor runs at exit while other threads may still read the
    // switches. The first caller's thread becomes the object's thread.
    static DeveloperModeStore* instance = new DeveloperModeStore;
    return *instance;
}

// Fills the atomics directly rather than through the setters, so loading writes nothing back,
// emits no signal and logs no line.
DeveloperModeStore::DeveloperModeStore()
    : m_isEnabled(SettingsKeys::developerModeEnabled.value()),
      m_verboseLogging(SettingsKeys::devVerboseLogging.value()),
      m_showRawSensors(SettingsKeys::devShowRawSensors.value()),
      m_forceHighSampleRate(SettingsKeys::devForceHighSample.value()) {}

// Assigning the current value again still writes the setting and emits the signal.
void DeveloperModeStore::setIsEnabled(bool value) {
    m_isEnabled = value;
    SettingsKeys::developerModeEnabled.set(value);
    Q_EMIT isEnabledChanged();
}

void DeveloperModeStore::setVerboseLogging(bool value) {
    m_verboseLogging = value;
    SettingsKeys::devVerboseLogging.set(value);
    Q_EMIT verboseLoggingChanged();
    // Has to follow the store above, since log() drops lines while the switch is off. Turning
    // logging off leaves no line.
    if (value) log(QStringLiteral("Enable Logging turned on"), QStringLiteral("lifecycle"));
}

void DeveloperModeStore::setShowRawSensors(bool value) {
    m_showRawSensors = value;
    SettingsKeys::devShowRawSensors.set(value);
    Q_EMIT showRawSensorsChanged();
}

void DeveloperModeStore::setForceHighSampleRate(bool value) {
    m_forceHighSampleRate = value;
    SettingsKeys::devForceHighSample.set(value);
    // The activity gate re-times the monitors on this.
    Q_EMIT forceHighSampleRateChanged();
    log(QStringLiteral("forceHighSampleRate=") + (value ? "true" : "false"), QStringLiteral("monitor"));
}

// Created on first use. The exit routine calls back into this function, which works because it
// runs long after the static is initialised.
platform::SerialQueue& DeveloperModeStore::logQueue() {
    static platform::SerialQueue* queue = [] {
        auto* created = new platform::SerialQueue(QStringLiteral("com.kelvas.logging"), QThread::NormalPriority);
        // Post routines run last-added first, so this drains the queue before
        // the queue threads are stopped: lines logged just before quit land.
        qAddPostRoutine([] { DeveloperModeStore::logQueue().sync([] {}); });
        return created;
    }();
    return *queue;
}

QString DeveloperModeStore::logsDirectory() { return platform::Paths::logsFolder(); }

QString DeveloperModeStore::logsDirectoryForDisplay() { return platform::Paths::forDisplay(logsDirectory()); }

QString DeveloperModeStore::logFileURL() { return inLogsFolder(QStringLiteral("kelvas.log")); }

QString DeveloperModeStore::formatLogLine(const QDateTime& when, const QString& category, const QString& message) {
    return when.toUTC().toString(Qt::ISODate) + QStringLiteral("  [") + category + QStringLiteral("] ") + message +
           QLatin1Char('\n');
}

void DeveloperModeStore::log(const QString& message, const QString& category) {
    // Tested when the line is logged, not when it is written: lines already queued still reach the
    // file after logging is turned off.
    if (!verboseLogging()) return;
    QString line = formatLogLine(QDateTime::currentDateTimeUtc(), category, message);
    logQueue().async([line = std::move(line)] { appendToLogFile(line); });
}

void DeveloperModeStore::appendToLogFile(const QString& line) {
    // Repeated for each line, so a folder removed while the program runs is created again.
    if (!platform::OwnFile::makeFolder(logsDirectory(), 0700)) return;
    const QString path = logFileURL();
    const QFileInfo info(path);
    // The size is tested before the append, so the file can pass the limit by one line: at
    // 5,242,879 bytes it still takes the line, at 5,242,880 it is moved aside first.
    if (info.exists() && info.size() >= kLogRotationBytes) {
        const QString previous = inLogsFolder(QStringLiteral("kelvas.log.1"));
        // QFile::rename does not overwrite, so the older log has to go first. One previous log is
        // kept.
        QFile::remove(previous);
        QFile::rename(path, previous);
    }
    // An existing log that cannot be opened keeps its content; the line is lost.
    static_cast<void>(platform::OwnFile::append(path, line.toUtf8(), kLogFileMode));
    writeNoteIfAbsent();
}

void DeveloperModeStore::clearLogs() {
    // Queued behind lines logged earlier, so those are written first and then removed with the
    // files.
    logQueue().async([] {
        for (const char* name : {"kelvas.log", "kelvas.log.1", "verbose.log"}) QFile::remove(inLogsFolder(name));
    });
    // Queued after the removal, so with logging on this line starts the new log and the note file
    // returns with it; with logging off, no file is created.
    log(QStringLiteral("logs cleared"), QStringLiteral("lifecycle"));
}

void DeveloperModeStore::openLogsFolder() {
    static_cast<void>(platform::OwnFile::makeFolder(logsDirectory(), 0700));
    platform::Workspace::openFolder(logsDirectory());
}

void DeveloperModeStore::flushLog() {
    // An empty job is enough: it runs only after the jobs queued before it.
    logQueue().sync([] {});
}

}  // namespace vantle
