#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle::platform {

// An icon theme's "index.theme" (freedesktop Icon Theme Specification): the
// folders of the theme with the sizes their icons are drawn for, and the
// themes it falls back on. Anyone can put a theme in the home folder, so the
// file is outside input: folders that would leave the theme, and sizes no
// icon has, are dropped.
class IconThemeIndex {
public:
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    // A theme of thousands of folders makes every look-up slow; past these
    // the rest is ignored.
    static constexpr int kMaxDirectories = 512;
    static constexpr int kMaxInherits = 8;
    static constexpr int kMaxSize = 4096;
    static constexpr int kMaxScale = 16;

    struct Directory {
        enum class Type { fixed, scalable, threshold };
        QString path;  // relative to the theme's folder, e.g. "48x48/apps"
        int size = 0;
        int scale = 1;
        Type type = Type::threshold;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;

        // For an icon of `size` pixels at `scale`.
        bool matches(int size, int scale) const;
        // How many device pixels the icons here are off from the wanted ones.
        int distance(int size, int scale) const;
    };

    // Nothing when the text has no "[Icon Theme]" group.
    static std::optional<IconThemeIndex> parse(const QByteArray& text);

    // A theme or icon name that is a name and no way into other folders.
    static bool isPlainName(QStringView name);

    const QList<Directory>& directories() const { return m_directories; }
    // Theme names as written, each a plain name (no folder steps).
    const QStringList& inherits() const { return m_inherits; }

private:
    QList<Directory> m_directories;
    QStringList m_inherits;
};

}  // namespace vantle::platform
