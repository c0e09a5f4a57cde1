#pragma once

#include "cleaner/app_leftover.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// One application found by the scan: a desktop entry of an application
// folder. Records are equal when their `id` (the entry's path) is.
struct InstalledApp {
    QString id;
    QString name;
    QString path;      // the desktop entry file
    QString bundleId;  // the desktop-file id without ".desktop"
    QString icon;      // the entry's Icon: a theme name or an absolute path
    std::optional<qint64> appBytes;
    std::optional<QDateTime> lastUsed;
    QList<AppLeftover> leftovers;
    bool leftoversLoaded = false;

    // What the entry points to that is the application's own (a Flatpak app
    // folder, an AppImage, a folder under /opt); moved with the entry.
    QStringList ownFiles;
    // The program the entry starts (absolute when it could be found).
    QString program;
    // Entries a package manager or the system installed stay where they are.
    bool removable = false;

    qint64 leftoverBytes() const;
    qint64 totalBytes() const;

    bool operator==(const InstalledApp& other) const { return id == other.id; }
};

size_t qHash(const InstalledApp& app, size_t seed = 0);

}  // namespace vantle
