#pragma once

#include <QList>
#include <QString>

namespace vantle {

// How release tags are ordered: by their numbers, then by their channel word,
// then by their text (letter case aside). The update check, the install and
// the swap of a bundle all order by it.
class ReleaseTagOrder {
public:
    ReleaseTagOrder() = delete;

    static QList<qint64> numericComponents(const QString& tag);
    // 3 experimental, 2 beta, 1 final or stable, 0 no channel word.
    static int channelRank(const QString& tag);
    static bool isNewer(const QString& a, const QString& than);
};

}  // namespace vantle
