/*
 * Turns a desktop list of recently used files into a table from lower-case name to latest use.
 * read() takes the file's bytes up to a size limit and passes them to parse(), which walks the XML
 * and notes each dated application element under both its name and its program's name. lastUseOf()
 * then looks up several names and gives the newest time among them.
 */
#include "cleaner/recently_used_list.h"

#include "cleaner/metadata_date.h"
#include "platform/untrusted_file.h"

#include <QXmlStreamReader>

namespace vantle {
namespace {

// "'gedit %u'" → "gedit"; "/opt/Foo/foo --new" → "foo".
QString programName(QString exec) {
    exec = exec.trimmed();
    // A lone quote both starts and ends with itself; the size check leaves it as it is.
    if (exec.startsWith(u'\'') && exec.endsWith(u'\'') && exec.size() >= 2) exec = exec.mid(1, exec.size() - 2);
    return exec.section(u' ', 0, 0, QString::SectionSkipEmpty).section(u'/', -1);
}

std::optional<QDateTime> whenOf(const QXmlStreamAttributes& attributes) {
    if (const auto modified = MetadataDate::parse(attributes.value(QStringLiteral("modified")).toString())) {
        return modified;
    }
    // Older lists give seconds since 1970.
    bool ok = false;
    // A missing or non-numeric timestamp clears ok, and zero or less counts as no date, so the
    // entry is skipped.
    const qint64 seconds = attributes.value(QStringLiteral("timestamp")).toLongLong(&ok);
    if (ok && seconds > 0) return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return std::nullopt;
}

}  // namespace

RecentlyUsedList RecentlyUsedList::read(const QString& path) {
    const auto file = platform::UntrustedFile::read(path, kMaximumFileSize);
    return file.ok() ? parse(file.bytes) : RecentlyUsedList();
}

RecentlyUsedList RecentlyUsedList::parse(const QByteArray& xml) {
    RecentlyUsedList list;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"application") continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto when = whenOf(attributes);
        if (!when) continue;
        list.note(attributes.value(QStringLiteral("name")).toString(), *when);
        list.note(programName(attributes.value(QStringLiteral("exec")).toString()), *when);
    }
    // A broken list keeps what was read before the fault.
    return list;
}

void RecentlyUsedList::note(const QString& name, const QDateTime& when) {
    if (name.isEmpty()) return;
    // A new name gets an invalid time here, which its first use replaces; after that only a later
    // one does, so the order of entries does not matter.
    QDateTime& latest = m_lastUse[name.toLower()];
    if (!latest.isValid() || when > latest) latest = when;
}

std::optional<QDateTime> RecentlyUsedList::lastUseOf(const QStringList& names) const {
    std::optional<QDateTime> latest;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const auto it = m_lastUse.constFind(name.toLower());
        if (it != m_lastUse.constEnd() && (!latest || *it > *latest)) latest = *it;
    }
    return latest;
}

}  // namespace vantle
