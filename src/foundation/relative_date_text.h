#pragma once

#include <QDateTime>
#include <QString>

namespace vantle {

// The short relative form of a date, as the system's short units style
// writes it in English (Qt has no relative formatter): "now", "5 sec. ago",
// "3 min. ago", "2 hr. ago", "1 day ago", "2 wk. ago", "4 mo. ago",
// "1 yr. ago", and "in …" for a date to come.
class RelativeDateText {
public:
    RelativeDateText() = delete;
    static QString shortText(const QDateTime& date, const QDateTime& now);
};

}  // namespace vantle
