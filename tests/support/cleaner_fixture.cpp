/*
 * Sets up a throwaway home and system tree in a temporary folder and points both the environment
 * and the CleanerLocations at it. Helpers then fill the tree with files, desktop entries and
 * links, and snapshot() records a folder so that its states before and after can be compared. The
 * environment belongs to the whole process, so fixtures that overlap must be destroyed in reverse
 * order for the first values to come back.
 */
#include "support/cleaner_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vantle::test {
namespace {

// Every variable the constructor sets must be listed here, or its test value outlives the fixture.
const QList<QByteArray> kVariables{"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                   "XDG_STATE_HOME", "XDG_CACHE_HOME",  "XDG_DATA_DIRS"};

}  // namespace

CleanerFixture::CleanerFixture() : m_dir(QDir::tempPath() + QStringLiteral("/cleaner-XXXXXX")) {
    const QString root = m_dir.path();
    const QString home = root + QStringLiteral("/home");
    const QString system = root + QStringLiteral("/system");
    for (const QByteArray& name : kVariables) m_savedEnvironment.insert(name, qgetenv(name.constData()));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_DATA_DIRS", (system + "/usr/share").toUtf8());
    // Taken once the variables point into the temporary folder; the next two lines move the
    // process and runtime folders there as well.
    m_locations = CleanerLocations::current(system);
    m_locations.procRoot = system + QStringLiteral("/proc");
    m_locations.runtimeFolder = root + QStringLiteral("/runtime");
    for (const QString& folder :
         {m_locations.configHome, m_locations.dataHome, m_locations.stateHome, m_locations.cacheHome,
          m_locations.autostartFolder(), m_locations.flatpakAppData, m_locations.optFolder, m_locations.packageLists,
          m_locations.procRoot, m_locations.runtimeFolder, outside()}) {
        QDir().mkpath(folder);
    }
    for (const QString& folder : m_locations.systemApplicationFolders + m_locations.userApplicationFolders) {
        QDir().mkpath(folder);
    }
}

CleanerFixture::~CleanerFixture() {
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
        // qgetenv returns an empty array for an unset variable, so empty is restored as unset.
        if (it.value().isEmpty()) {
            qunsetenv(it.key().constData());
        } else {
            qputenv(it.key().constData(), it.value());
        }
    }
}

QString CleanerFixture::write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
    return path;
}

QString CleanerFixture::entry(const QString& folder, const QString& fileName, const QString& name, const QString& exec,
                              const QString& extraLines) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    // A null name leaves the Name line out, while an empty one writes "Name=". Any extraLines
    // follow Exec directly and bring their own line ends.
    if (!name.isNull()) text += QStringLiteral("Name=") + name + u'\n';
    text += QStringLiteral("Exec=") + exec + u'\n' + extraLines;
    return write(folder + u'/' + fileName, text.toUtf8());
}

void CleanerFixture::link(const QString& target, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile::link(target, path);
}

void CleanerFixture::fill(const QString& folder, int files, int bytesEach) {
    for (int i = 0; i < files; ++i) {
        // Spreads the files over three subfolders: with 5 files of 10 bytes, sub0 gets files 0 and
        // 3, sub1 gets 1 and 4, sub2 gets 2, 50 bytes in all.
        write(folder + QStringLiteral("/sub%1/file%2").arg(i % 3).arg(i), QByteArray(bytesEach, 'x'));
    }
}

QMap<QString, CleanerFixture::Item> CleanerFixture::snapshot(const QString& folder) {
    QMap<QString, Item> items;
    // Hidden brings in dot files and System broken links. Links are listed but not followed, so
    // nothing outside the folder is recorded.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        Item item;
        // The link test comes first because isDir() looks through a link, and a link to a folder
        // would count as a folder.
        item.kind = info.isSymLink() ? QStringLiteral("link")
                    : info.isDir()   ? QStringLiteral("dir")
                                     : QStringLiteral("file");
        // For a link size() would be the target's, so links, like folders, record 0.
        item.size = info.isSymLink() || info.isDir() ? 0 : info.size();
        // A folder's own time changes with what moves out of it; its items are compared one by one.
        item.modified = info.isSymLink() || info.isDir() ? 0 : info.lastModified().toMSecsSinceEpoch();
        item.target = info.isSymLink() ? info.symLinkTarget() : QString();
        items.insert(path, item);
    }
    return items;
}

}  // namespace vantle::test
