#include "lab_ui/lab_card_entry.h"

namespace vantle {

namespace {

using Row = LabCardEntry::Row;

LabCardEntry entry(const char* id, Row row, LabCardEntry::Make make = {}) {
    const QString name = QString::fromLatin1(id);
    return {name, QStringLiteral("lab.") + name, row, QStringLiteral("lab.toc.") + name, std::move(make)};
}

}  // namespace

// One line per card, in page order; a card's line names how it is made.
const QList<LabCardEntry>& LabCardEntry::all() {
    static const QList<LabCardEntry> entries{
        entry("weather", Row::primary),
        entry("scrub", Row::primary),
        entry("detective", Row::primary),
        entry("speedtest", Row::toys),
        entry("ghost", Row::toys),
        entry("receipt", Row::primary),
        entry("budget", Row::toys),
        entry("snapshot", Row::toys),
        entry("confess", Row::toys),
        entry("widget", Row::toys),
        entry("whisper", Row::primary),
        entry("cloak", Row::toys),
        entry("peer", Row::toys),
        entry("farm", Row::primary),
        entry("alibi", Row::toys),
        entry("duel", Row::toys),
        entry("forecast", Row::toys),
        entry("haiku", Row::toys),
        entry("cosplay", Row::toys),
        entry("overnight", Row::toys),
        entry("roulette", Row::toys),
        entry("chaos", Row::toys),
    };
    return entries;
}

QList<LabCardEntry> LabCardEntry::inRow(Row row) {
    QList<LabCardEntry> found;
    for (const LabCardEntry& e : all()) {
        if (e.row == row) found.append(e);
    }
    return found;
}

}  // namespace vantle
