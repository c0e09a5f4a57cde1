#pragma once

#include "platform/serial_queue.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>

namespace vantle {

// The developer switches and the diagnostics log. Each switch is read once at
// creation, written back on every assignment, and safe to read from any thread.
class DeveloperModeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool verboseLogging READ verboseLogging WRITE setVerboseLogging NOTIFY verboseLoggingChanged)
    Q_PROPERTY(bool showRawSensors READ showRawSensors WRITE setShowRawSensors NOTIFY showRawSensorsChanged)
    Q_PROPERTY(bool forceHighSampleRate READ forceHighSampleRate WRITE setForceHighSampleRate NOTIFY
                   forceHighSampleRateChanged)
public:
    static DeveloperModeStore& shared();

    bool isEnabled() const { return m_isEnabled.load(); }
    bool verboseLogging() const { return m_verboseLogging.load(); }
    bool showRawSensors() const { return m_showRawSensors.load(); }
    bool forceHighSampleRate() const { return m_forceHighSampleRate.load(); }

    void setIsEnabled(bool value);
    void setVerboseLogging(bool value);
    void setShowRawSensors(bool value);
    void setForceHighSampleRate(bool value);

    // The diagnostics log. Callable from any thread; the caller only formats
    // the line, the file work runs on the log queue. Nothing is kept while
    // "Enable Logging" is off.
    void log(const QString& message, const QString& category = QStringLiteral("app"));
    // Removes the log files (on the log queue), then logs "logs cleared".
    void clearLogs();
    // Shows the logs folder in the desktop's file manager, creating it first.
    void openLogsFolder();
    // Blocks until every line logged so far has been written (or dropped).
    void flushLog();

    // Recomputed on every call from the current environment.
    static QString logsDirectory();  // $XDG_STATE_HOME/Vantle
    // The logs folder as texts show it, "~" for the home folder.
    static QString logsDirectoryForDisplay();
    static QString logFileURL();  // kelvas.log in the logs folder
    static QString formatLogLine(const QDateTime& when, const QString& category, const QString& message);
    // Rotation, append and note file; on the log queue only. Never reports a failure.
    static void appendToLogFile(const QString& line);
    static platform::SerialQueue& logQueue();

Q_SIGNALS:
    void isEnabledChanged();
    void verboseLoggingChanged();
    void showRawSensorsChanged();
    void forceHighSampleRateChanged();

private:
    DeveloperModeStore();
    std::atomic<bool> m_isEnabled{false};
    std::atomic<bool> m_verboseLogging{false};
    std::atomic<bool> m_showRawSensors{false};
    std::atomic<bool> m_forceHighSampleRate{false};
};

}  // namespace vantle
