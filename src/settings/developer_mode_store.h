#pragma once

#include "foundation/pinned_session.h"
#include "platform/serial_queue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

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

    // The readings the reports show, as the shared monitors and this store hold them.
    struct Readings {
        double cpuPercent = 0;
        double temperature = 0;
        double memoryUsedPercent = 0;
        double packagePowerWatts = 0;
        bool batteryPresent = false;
        int batteryLevel = 0;
        bool batteryCharging = false;
        bool developerMode = false;
        bool forceHighSampleRate = false;
        static Readings current();
    };

    // Reports put on the clipboard as plain text; main thread.
    void copySensorDump() const;
    // Leaves the clipboard alone when a reading cannot be written as JSON.
    void copyJSONSnapshot() const;
    // Also logs "environment manifest copied".
    void copyEnvironmentManifest();
    void copySampleLoopLine() const;
    void copyFontCatalog() const;
    // The texts they copy; lines joined by a line feed, numbers with a decimal point.
    static QString sensorDumpText(const Readings& readings);
    static std::optional<QString> jsonSnapshotText(const Readings& readings, const QDateTime& now);
    static QString environmentManifestText();
    static QString sampleLoopLine(const Readings& readings);
    static QString fontCatalogText();
    // The ".ttf" and ".otf" files directly in the resources' "Fonts" folder, sorted.
    static QStringList bundledFontFiles(const std::optional<QString>& resourcesPath);

    static constexpr int kPingTimeoutMs = 12'000;
    // A GET of the update manifest through the pinned session, timed;
    // `completion` runs once, later, on the main thread, with the result text.
    void pingUpdateCDN(std::function<void(const QString&)> completion);
    void pingUpdateCDN(PinnedSession& session, const QUrl& manifest, std::function<void(const QString&)> completion);
    static QString cdnPingResultText(const PinnedSession::Response& response, qint64 milliseconds);

    // Shows the program file selected in the desktop's file manager.
    void revealAppBundle() const;

    // Recomputed on every call from the current environment.
    static QString logsDirectory();  // $XDG_STATE_HOME/Vantle
    // The logs folder as texts show it, "~" for the home folder.
    static QString logsDirectoryForDisplay();
    static QString logFileURL();     // kelvas.log in the logs folder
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
