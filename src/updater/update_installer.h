#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vantle {

// The installer: the update log, the download and its checks, extraction,
// the staged bundle's checks, the destination, the hand-over to the helper,
// and the result of the last installation. The pipeline runs on the main
// thread and hands hashing, extraction, checks and copies to a pool thread.
class UpdateInstaller {
public:
    UpdateInstaller() = delete;

    // Where the update log and the result file live ($XDG_STATE_HOME/kElvas),
    // the staging folder ($XDG_CACHE_HOME/kElvas/update-staging), the 0700
    // folder of the download and its extraction ($XDG_CACHE_HOME/kElvas/update-download)
    // and the private 0700 temporary folder of the helper scripts.
    static QString updateLogPath();
    static QString updateLogDisplayPath();
    static QString updateResultPath();
    static QString stagingFolder();
    static QString downloadFolder();
    static QString temporaryFolder();

    // Each line of the message as a line of its own, "[" ISO 8601 UTC "] "
    // and the line cut to `kMaxUpdateLogLineChars`, at most
    // `kMaxUpdateLogEntryLines` of them (then a last line "…"), appended with a
    // single write.
    static void appendUpdateLog(const QString& message);
    static constexpr qsizetype kMaxUpdateLogLineChars = 1000;
    static constexpr qsizetype kMaxUpdateLogEntryLines = 8;

    // The pipeline for a release tag; ends in the installed step or "Update Failed".
    static void install(const QString& version);
    // Where the ZIP is looked for, in order.
    static QList<QUrl> downloadCandidates(const QString& zipName, const QString& version);
    // The panel's texts.
    static QString formatByteCount(qint64 bytes);
    static QString progressDetail(qint64 done, qint64 total, const QString& version);

    // Outcome of the checks of a downloaded file: none, or the text shown.
    static std::optional<QString> checkDownloadedFile(const QString& path, const QString& zipName);
    // None when the digest matches (or none is published); else the text shown.
    static std::optional<QString> verifyZipHash(const QString& path, const std::optional<QString>& expected);
    static bool containsNonHexDigit(const QString& text);

    // A ZIP entry name that may be extracted: relative, no "..", no empty,
    // "." or backslash part, no control character.
    static bool isSafeZipEntryName(const QString& name);
    // What one archive may hold: entries, bytes once expanded, and those
    // bytes per byte of the archive. A program of a few MB needs far less.
    struct ZipLimits {
        qint64 entries = 100'000;
        qint64 bytes = qint64(96) << 20;
        qint64 ratio = 50;
    };
    // None on success, else why it failed. Entries that are links, special,
    // absolute, climb out of the folder or come twice, too many entries, or
    // sizes summed from the listing past the limits (alone, and against the
    // archive's own size) refuse the whole archive before anything is written;
    // an archive that expands past its declared sizes stops at the limit. A
    // failed extraction leaves nothing in `folder`, which must not exist.
    static std::optional<QString> extractZip(const QString& zipPath, const QString& folder);
    static std::optional<QString> extractZip(const QString& zipPath, const QString& folder, const ZipLimits& limits);
    // The first folder named "Vantle.app" or "kElvas.app", links never followed.
    static std::optional<QString> findExtractedApp(const QString& folder);
    // None when the bundle may be installed, else the text shown.
    static std::optional<QString> verifyStagedApp(const QString& bundle);

    // The bundle that holds the running program, when it runs from one.
    static std::optional<QString> runningBundlePath();
    static QString userInstallDestination();    // ~/.local/opt/Vantle.app
    static QString systemInstallDestination();  // /opt/Vantle.app
    static bool isSystemApplicationsPath(const QString& path);
    static bool isAllowedInstallDestination(const QString& path);
    static QString installDestination();
    static QString installDestinationFor(const std::optional<QString>& running);
    static QString installLocationLabel();
    static QString installLocationLabelFor(const QString& programPath);

    // Reads, deletes and reports the result file of the last installation.
    static void checkPreviousUpdateResult();
    // Status and message of a result file's text; none for an empty one.
    struct Result {
        QString status;
        QString message;
    };
    static std::optional<Result> parseResult(const QString& text);

    // Tests: the root under which "/opt" lies, standing in for the system's,
    // and the bundle the program counts as running from.
    static void setSystemRoot(const QString& root);
    static void setRunningBundleForTesting(const std::optional<QString>& bundle);
    // Tests: how long a download may go with too little progress (0: as shipped).
    static void setStallWindowForTesting(int milliseconds);
};

}  // namespace vantle
