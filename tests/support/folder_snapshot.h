#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vantle::test {

// Everything under a folder, links not followed: each path (relative to the
// folder) with what it is and holds, so two snapshots compare byte for byte.
using FolderSnapshot = QMap<QString, QByteArray>;
FolderSnapshot snapshotOf(const QString& folder);

// Paths of the files under `folder` (links not followed) that contain `needle`.
QStringList filesContaining(const QString& folder, const QByteArray& needle);

}  // namespace vantle::test
