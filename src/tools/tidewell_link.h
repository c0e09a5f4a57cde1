#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vantle {

// The maker's sibling battery app, Tidewell: whether it is installed, and
// opening it or, without it, its web page. Read on every use, nothing cached.
class TidewellLink {
public:
    TidewellLink() = delete;

    // The desktop-file id that stands for its bundle identifier.
    static inline const QString bundleID = QStringLiteral("app.vantle.tidewell.desktop");
    static const QUrl& webURL();
    // "~/Applications/Tidewell.app", then "/Applications/Tidewell.app".
    static QStringList candidatePaths();

    // Its desktop entry in the XDG application folders, else a candidate path.
    static bool isInstalled();
    // Starts it from its desktop entry, else the first candidate path that
    // exists (a program file is started, anything else opened), else opens
    // the web page. Fire and forget.
    static void open();
};

}  // namespace vantle
