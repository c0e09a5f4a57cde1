#pragma once

#include "updater/update_presenter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantle::test {

// An Ed25519 key pair made at run time, raw 32-byte keys.
struct SigningKey {
    QByteArray publicKey;
    QByteArray privateKey;
    static SigningKey generate();
    // The private key as PEM, what scripts/sign-bundle takes.
    bool writePem(const QString& path) const;
};

// Writes the bundle's signed manifest the way scripts/sign-bundle does.
bool signBundle(const QString& bundle, const SigningKey& key);
// Writes `manifest` as the bundle's manifest, with its signature.
bool signManifest(const QString& bundle, const QByteArray& manifest, const SigningKey& key);
// The lower-case hex SHA-256 of `bytes`, by OpenSSL: Qt's takes a package's
// megabytes a byte at a time.
QByteArray sha256Hex(const QByteArray& bytes);

// A bundle of the updater's layout whose program prints `version` (its
// Info.plist names it without the "v"), with the update helper of this
// build, padded so its ZIP passes the size check.
void makeBundle(const QString& bundle, const QString& version,
                const QString& identifier = QStringLiteral("app.kelvas.Vantle"));
// Runs the bundle's program; what it printed, empty when it did not run.
QString runBundle(const QString& bundle);

struct ZipEntry {
    // A special entry's mode holds its whole type and permissions.
    enum class Kind { file, folder, link, special };
    QString name;
    QByteArray data;  // a link's target
    Kind kind = Kind::file;
    unsigned mode = 0644;
    bool deflated = false;
    // The size the archive states for it, when it lies as a hostile one
    // does; -1: the data's.
    qint64 declaredBytes = -1;
};
// The entries of a folder tree under `prefix` ("Vantle.app/"), modes kept.
QList<ZipEntry> entriesOf(const QString& folder, const QString& prefix);
// A ZIP archive of the entries, stored without compression unless deflated,
// made by libzip, with the sizes entries declare written over its own.
QByteArray zipOf(const QList<ZipEntry>& entries);

// Stands in for the views: records what the updater shows and answers alerts
// with `answer` (default: closed), after the call returns, as a view would.
class RecordingPresenter : public UpdatePresenter {
public:
    std::function<int(const UpdateAlert&)> answer = [](const UpdateAlert&) { return -1; };
    QList<UpdateAlert> alerts;
    QStringList panelEvents;  // "show <version>", "close"
    QStringList details;      // every detail line the panel was given
    QList<qint64> progressTotals;
    QList<QUrl> openedURLs;
    int quits = 0;
    // Runs as the panel turns indeterminate: the download is whole, its check begins.
    std::function<void()> whenIndeterminate;

    void showAlert(const UpdateAlert& alert, std::function<void(int)> answered) override;
    void showProgressPanel(const QString& version) override { panelEvents << QStringLiteral("show ") + version; }
    void setProgress(qint64, qint64 total, const QString& detail) override {
        progressTotals << total;
        details << detail;
    }
    void setIndeterminate(const QString& detail) override {
        details << detail;
        if (whenIndeterminate) whenIndeterminate();
    }
    void closeProgressPanel() override { panelEvents << QStringLiteral("close"); }
    void openURL(const QUrl& url) override { openedURLs << url; }
    void quitForUpdate() override { ++quits; }

    QStringList messages() const;
};

}  // namespace vantle::test
