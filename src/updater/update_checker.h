#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace vantle {

// Where the update files live and how release tags are shown and ordered.
class UpdateChecker {
public:
    static const QUrl& primaryManifestURL();
    static const QUrl& secondaryManifestURL();
    static const QUrl& changelogURL();
    static const QUrl& productPageURL();

    static QString prettyVersion(const QString& tag);
    static QList<qint64> numericComponents(const QString& tag);
    // 3 experimental, 2 beta, 1 final or stable, 0 no channel word.
    static int channelRank(const QString& tag);
    static bool isNewer(const QString& a, const QString& than);

    // Called once, 20 s after launch. This build does not update itself yet:
    // there is no previous update to report, no login item and no manifest check.
    static void checkOnLaunch();
};

}  // namespace vantle
