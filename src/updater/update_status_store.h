#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// The updater's state the General page shows: the last check, the what's-new
// note of the running version and the two checksums; and the snooze of the
// update alert. Published values are assigned on the main thread only.
class UpdateStatusStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastCheckLabel READ lastCheckLabel NOTIFY lastCheckLabelChanged)
    Q_PROPERTY(QString whatsNewText READ whatsNewText NOTIFY whatsNewTextChanged)
    Q_PROPERTY(
        bool showWhatsNewBanner READ showWhatsNewBanner WRITE setShowWhatsNewBanner NOTIFY showWhatsNewBannerChanged)
    Q_PROPERTY(QString installedBinarySha READ installedBinarySha NOTIFY installedBinaryShaChanged)
    Q_PROPERTY(QString remoteZipSha READ remoteZipSha NOTIFY remoteZipShaChanged)
    Q_PROPERTY(QString remoteZipShaShort READ remoteZipShaShort NOTIFY remoteZipShaShortChanged)
public:
    // How long "Later" holds an offered update back.
    static constexpr double kSnoozeHours = 24;

    static UpdateStatusStore& shared();
    // A store as the shared one starts (tests).
    explicit UpdateStatusStore(QObject* parent = nullptr);

    std::optional<QDateTime> lastCheckAt() const { return m_lastCheckAt; }
    QString lastCheckLabel() const { return m_lastCheckLabel; }
    QString whatsNewText() const { return m_whatsNewText; }
    bool showWhatsNewBanner() const { return m_showWhatsNewBanner; }
    void setShowWhatsNewBanner(bool show);
    QString installedBinarySha() const { return m_installedBinarySha; }
    QString remoteZipSha() const { return m_remoteZipSha; }
    QString remoteZipShaShort() const { return m_remoteZipShaShort; }

    // A check time later than now (the clock went back since) counts as now
    // from here on.
    void refreshLastCheckLabel();
    // Stamps the check that was just answered; the manifest it was answered
    // with, when given, gives the published hash (no second fetch).
    void markChecked(const std::optional<QByteArray>& manifest = std::nullopt);
    // A check that no address answered: the last good check's time stays, and
    // the label says this one failed until a check is answered.
    void markCheckFailed();
    bool lastCheckFailed() const { return m_lastCheckFailed; }
    // The running program's checksum is computed off the main thread and
    // published when it is known, only while someone follows it; the
    // published one is read at once. The program is read again only when its
    // file changed (another file, size or modification time).
    void refreshChecksums();
    void snooze(const QStringList& versions, double hours);
    // Any thread: reads the user defaults only. An end further off than a
    // snooze lasts was set under a clock running ahead: no snooze.
    static bool isSnoozed(const QStringList& versions);
    static bool isSnoozed(const QStringList& versions, double nowSecondsSince1970);
    void loadWhatsNew();
    void applyWhatsNew(const std::optional<QString>& note);

    // "Checked " and the time since `at`, in short units; "Checked now" for a
    // time to come; after a failed check, "Could not check for updates · " before.
    static QString lastCheckText(const std::optional<QDateTime>& at, const QDateTime& now, bool failed = false);
    // The first 16 characters and "…"; "—" for nothing; a shorter text whole.
    static QString shortHash(const QString& hash);
    // The hash a manifest's "hashes" lists for a channel, trimmed and lower-cased;
    // none unless it is 64 characters.
    static std::optional<QString> publishedHash(const std::optional<QString>& listed);
    // The running program's file, whose checksum is shown (tests point it elsewhere).
    static void setExecutablePath(const QString& path);

Q_SIGNALS:
    void lastCheckLabelChanged();
    void whatsNewTextChanged();
    void showWhatsNewBannerChanged();
    void installedBinaryShaChanged();
    void remoteZipShaChanged();
    void remoteZipShaShortChanged();

private:
    void setInstalledBinarySha(const QString& sha);
    void stampCheck(const QDateTime& at);
    // Stores the hash a manifest publishes for this build's channel, when well formed.
    void keepPublishedZipSha(const QByteArray& manifest);

    std::optional<QDateTime> m_lastCheckAt;
    bool m_lastCheckFailed = false;
    QString m_lastCheckLabel = QStringLiteral("Never checked");
    QString m_whatsNewText;
    bool m_showWhatsNewBanner = false;
    QString m_installedBinarySha = QStringLiteral("…");
    QString m_remoteZipSha;
    QString m_remoteZipShaShort = QStringLiteral("—");
    quint64 m_checksumRound = 0;
};

}  // namespace vantle
