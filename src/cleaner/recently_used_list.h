#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// The desktop's list of recently used files (recently-used.xbel): for each
// application named in it, the latest time it opened one of them. Names are
// matched without regard to case: an application's name, and its program's
// file name as the entry's exec line gives it.
class RecentlyUsedList {
public:
    static constexpr qint64 kMaximumFileSize = 32 << 20;

    // Nothing from a file that is missing, larger than the maximum or no list.
    static RecentlyUsedList read(const QString& path);
    static RecentlyUsedList parse(const QByteArray& xml);

    // The latest use by any of the names.
    std::optional<QDateTime> lastUseOf(const QStringList& names) const;
    bool isEmpty() const { return m_lastUse.isEmpty(); }

private:
    void note(const QString& name, const QDateTime& when);

    QHash<QString, QDateTime> m_lastUse;
};

}  // namespace vantle
