#pragma once

#include "platform/icon_theme_index.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantle::platform {

// Finds the file of an icon named through the icon theme (freedesktop Icon
// Theme Specification): the theme, the themes it inherits, then "hicolor",
// then the pixmaps folders. Only regular files count, so a FIFO or a folder
// by an icon's name is never handed on to be opened. The work is bounded:
// at most `kMaxThemes` themes, hicolor among them, each of at most `IconThemeIndex::kMaxDirectories`
// folders, read once and kept; a look-up then asks only about the folders
// that exist. Safe to use from several threads.
class IconThemeLookup {
public:
    static constexpr int kMaxThemes = 12;

    // `iconFolders`: where themes live, most important first; `pixmapFolders`:
    // where unthemed icons lie loose.
    IconThemeLookup(QString theme, QStringList iconFolders, QStringList pixmapFolders);
    // The folders of the environment: ~/.icons, $XDG_DATA_HOME/icons, each
    // $XDG_DATA_DIRS/icons and Flatpak's exported icons; the pixmaps of
    // $XDG_DATA_DIRS.
    static std::shared_ptr<IconThemeLookup> forEnvironment(const QString& theme);

    // The file for `name` at `size` pixels and `scale`: one drawn for that
    // size when a theme has one, else the nearest size; empty when there is
    // none or `name` is no plain name.
    QString find(const QString& name, int size, int scale = 1);

private:
    struct Theme {
        QString name;
        // The theme's folders that exist, in the index's order, and which
        // of its directories each is.
        struct Folder {
            QString path;
            IconThemeIndex::Directory directory;
        };
        QList<Folder> folders;
    };

    void load();
    void loadTheme(const QString& name, QStringList& seen);
    // The theme's folders that exist, and the themes it inherits.
    std::optional<std::pair<Theme, QStringList>> readTheme(const QString& name) const;
    QString findIn(const Theme& theme, const QString& name, int size, int scale) const;

    QString m_theme;
    QStringList m_iconFolders;
    QStringList m_pixmapFolders;
    std::once_flag m_loaded;
    QList<Theme> m_themes;  // in the order they are searched
};

}  // namespace vantle::platform
