#pragma once

#include "lab/kelvas_card_payload.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace vantle {

// The snapshot card: the machine's state of this moment as a small JSON file
// in our private folder, shown in the file manager with its path on the
// clipboard, for the user to hand on. Nothing is uploaded. Main thread.
class KelvasSnapshotCard {
public:
    static constexpr int kMaxHostLength = 64;
    static constexpr int kMaxTopProcesses = 5;

    // A write's outcome: the file, or why there is none.
    struct Written {
        QString path;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    KelvasSnapshotCard() = delete;

    // From the live readings and the host's name.
    static KelvasCardPayload buildPayload(const QString& host);
    // Our private folder for cards: "cards" in the runtime folder, 0700.
    static QString folder();
    // "Vantle-<host>-<seconds since 1970>.kelvascard".
    static QString fileName(const QString& host, const QDateTime& now);
    // Blanks become "-"; any character but a letter, digit, "." or "_"
    // becomes "-" too, and the name stops at 64 characters.
    static QString safeHost(const QString& host);
    // Writes the card (0600) into `folder`, replacing one of the same name.
    static Written writeCard(const KelvasCardPayload& payload, const QString& folder, const QDateTime& now);
    // Asks for the host's name without waiting, then writes, shows the file in
    // the file manager and puts its path on the clipboard; nothing is shown
    // when the write failed. `done` runs on `context`'s thread with the
    // outcome, within `ServiceCall::kTimeoutMs` (a silent hostnamed gives the
    // kernel's name).
    static void exportAndShare(QObject* context, std::function<void(const Written&)> done);
};

}  // namespace vantle
