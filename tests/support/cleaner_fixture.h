#pragma once

#include "cleaner/cleaner_locations.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace vantle::test {

// A home folder, application folders and system places for the cleaner in a
// temporary folder, with the XDG variables pointing at it while it lives (so
// the Trash is its own too), and an "outside" tree that nothing may touch.
class CleanerFixture {
public:
    CleanerFixture();
    ~CleanerFixture();
    CleanerFixture(const CleanerFixture&) = delete;
    CleanerFixture& operator=(const CleanerFixture&) = delete;

    const CleanerLocations& locations() const { return m_locations; }
    QString root() const { return m_dir.path(); }
    QString outside() const { return m_dir.path() + QStringLiteral("/outside"); }
    QString trashFiles() const { return m_locations.dataHome + QStringLiteral("/Trash/files"); }
    QString userApplications() const { return m_locations.userApplicationFolders.value(0); }
    QString systemApplications() const { return m_locations.systemApplicationFolders.value(0); }

    // Writes a file (and its folders); returns its path.
    static QString write(const QString& path, const QByteArray& bytes);
    // A [Desktop Entry] of Type=Application with these lines added.
    static QString entry(const QString& folder, const QString& fileName, const QString& name, const QString& exec,
                         const QString& extraLines = QString());
    static void link(const QString& target, const QString& path);
    // A few files under `folder`, about `bytes` in all.
    static void fill(const QString& folder, int files, int bytesEach);

    struct Item {
        QString kind;
        qint64 size = 0;
        qint64 modified = 0;
        QString target;
        bool operator==(const Item&) const = default;
    };
    // Every item below `folder`, links not followed.
    static QMap<QString, Item> snapshot(const QString& folder);

private:
    QTemporaryDir m_dir;
    CleanerLocations m_locations;
    QMap<QByteArray, QByteArray> m_savedEnvironment;
};

}  // namespace vantle::test
