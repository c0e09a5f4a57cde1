#pragma once

#include "battery/battery_snapshot.h"
#include "foundation/pinned_session.h"
#include "sampling/cpu_snapshot.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantle {

// The Developer page's reports for the clipboard, the update-host ping and the
// reveal of the program file. They read the shared monitors, so they live
// above them rather than in the developer store.
class DeveloperReports {
public:
    DeveloperReports() = delete;

    // The readings the reports show, as the shared monitors and the developer store hold them.
    struct Readings {
        CPUSnapshot cpu;
        BatterySnapshot battery;
        bool developerMode = false;
        bool forceHighSampleRate = false;
        static Readings current();
    };

    // Reports put on the clipboard as plain text; main thread.
    static void copySensorDump();
    // Leaves the clipboard alone when a reading cannot be written as JSON.
    static void copyJSONSnapshot();
    // Also logs "environment manifest copied".
    static void copyEnvironmentManifest();
    static void copySampleLoopLine();
    static void copyFontCatalog();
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
    static void pingUpdateCDN(std::function<void(const QString&)> completion);
    static void pingUpdateCDN(PinnedSession& session, const QUrl& manifest,
                              std::function<void(const QString&)> completion);
    static QString cdnPingResultText(const PinnedSession::Response& response, qint64 milliseconds);

    // Shows the program file selected in the desktop's file manager.
    static void revealAppBundle();
};

}  // namespace vantle
