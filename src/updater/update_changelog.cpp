// The changelog: which entry describes a version, and its notes, each cut to
// be read in the update alert.
#include "updater/update_checker.h"

#include "foundation/outside_text.h"

#include <QJsonValue>

namespace vantle {
namespace {

// A missing key and a value of another type both give an empty string, so callers need only one
// test.
QString stringOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Falls back to the title when `version` is no string; empty when neither is one.
QString entryVersion(const QJsonObject& entry) {
    const QJsonValue version = entry.value(QLatin1String("version"));
    if (version.isString()) return version.toString().toLower();
    return stringOf(entry, "title").toLower();
}

// Removes each lower-case v, wherever it stands, so the text must be lower-cased first. Both sides
// of a comparison go through it: v1.2 and 1.2 match.
QString withoutV(QString text) { return text.remove(u'v'); }

// True for an empty array as well, which is why notesOf tests for that itself.
bool isStringArray(const QJsonValue& value) {
    if (!value.isArray()) return false;
    for (const QJsonValue& element : value.toArray())
        if (!element.isString()) return false;
    return true;
}

// Takes up to three `highlights` if there are any, else lines from `items`; none when neither
// gives a line.
std::optional<QString> notesOf(const QJsonObject& entry) {
    const QJsonValue highlights = entry.value(QLatin1String("highlights"));
    if (isStringArray(highlights) && !highlights.toArray().isEmpty()) {
        QStringList lines;
        for (const QJsonValue& line : highlights.toArray()) {
            if (lines.size() == 3) break;
            lines << QStringLiteral("• ") + OutsideText::cut(line.toString());
        }
        return lines.join(u'\n');
    }
    QJsonArray items;
    const QJsonValue itemsValue = entry.value(QLatin1String("items"));
    if (itemsValue.isArray()) {
        // One element that is no object discards the whole list, not just that element.
        bool allObjects = true;
        for (const QJsonValue& item : itemsValue.toArray()) allObjects = allObjects && item.isObject();
        if (allObjects) items = itemsValue.toArray();
    }
    QStringList lines;
    // Counts items, not lines: of five items with the second one blank, the first and third are
    // shown.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, items.size()); ++i) {
        if (const std::optional<QString> line = UpdateChecker::changelogItemLine(items.at(i).toObject()))
            lines << *line;
    }
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

}  // namespace

std::optional<QString> UpdateChecker::changelogItemLine(const QJsonObject& item) {
    // The two parts are joined without a separator, so a space between them has to come from the
    // entry. Trimming follows the join and touches the outer ends only.
    const QString text = (stringOf(item, "strong") + stringOf(item, "text")).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return QStringLiteral("• ") + OutsideText::cut(text);
}

// The first pass takes the first entry in array order that fits the version, or the channel if the
// entry has no version text. Only when none fits does the second pass go by channel alone. The
// chosen entry is final: if it has no usable notes, the result is none and no later entry is
// tried.
std::optional<QString> UpdateChecker::changelogNotes(const QJsonArray& entries, const QString& version,
                                                     const QString& channel) {
    const QString wantedVersion = version.toLower();
    const QString wantedChannel = channel.toLower();
    const auto channelOf = [](const QJsonObject& entry) { return stringOf(entry, "channel").toLower(); };

    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString entryTag = entryVersion(entry);
        const bool matches = entryTag.isEmpty()
                                 ? channelOf(entry) == wantedChannel
                                 : entryTag == wantedVersion || withoutV(entryTag) == withoutV(wantedVersion);
        if (matches) return notesOf(entry);
    }
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (channelOf(entry) == wantedChannel) return notesOf(entry);
    }
    return std::nullopt;
}

}  // namespace vantle
