#pragma once

#include "cleaner/installed_app.h"

#include <QDateTime>
#include <QString>

namespace vantle {

// The Cleaner tab's fixed English texts that depend on values.
class CleanerTexts {
public:
    CleanerTexts() = delete;

    // "1023 B", "1 K", "1.0 M", "1.0 G": powers of 1024, printf rounding.
    static QString sizeText(qint64 bytes);
    // "Last opened (desktop) 3 days ago · 5 Mar 2024", or ": checking…" /
    // ": unknown" without a date.
    static QString lastOpenedText(const InstalledApp& app, bool isEnrichingLastUsed, const QDateTime& now);
    // The short relative form: "now", "5 sec. ago", "3 min. ago", "2 hr. ago",
    // "1 day ago", "2 wk. ago", "4 mo. ago", "1 yr. ago" (and "in …").
    static QString relativeText(const QDateTime& date, const QDateTime& now);
    // The body without a list: "No apps found", or the search exactly as typed.
    static QString emptyListText(const QString& search);
    // Measuring progress under the header; empty when nothing is measured.
    static QString progressText(int measured, int total, bool isEnrichingLastUsed);
};

}  // namespace vantle
