/*
 * Gathers a machine name and a system name from small text files below a root folder. Each file is
 * read with a size cap, and a failed read shows up as empty bytes instead of an error, so trouble
 * with one name does not stop the other. The os-release text is split into keys and values first,
 * and the name is chosen once all lines are in.
 */
#include "platform/system_identity_reader.h"

#include "platform/untrusted_file.h"

#include <QHash>

namespace vantle::platform {

namespace {

// Both files are a few hundred bytes; anything longer is not what we read.
constexpr qint64 kMaximumFileSize = 64 * 1024;

QByteArray readSmallFile(const QString& path) { return UntrustedFile::read(path, kMaximumFileSize).bytes; }

// A value as the shell would read it: inside double quotes a backslash keeps
// the next of $ " \ `; inside single quotes everything is literal.
QString unquoted(QStringView value) {
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
        const bool doubleQuoted = value.front() == u'"';
        value = value.mid(1, value.size() - 2);
        if (!doubleQuoted) return value.toString();
        QString text;
        text.reserve(value.size());
        for (qsizetype i = 0; i < value.size(); ++i) {
            // Skips the backslash only before one of those four: a\$b becomes a$b, while a\nb
            // keeps its backslash, and so does a value that ends in one.
            if (value[i] == u'\\' && i + 1 < value.size() && QStringView(u"$\"\\`").contains(value[i + 1])) ++i;
            text.append(value[i]);
        }
        return text;
    }
    return value.toString();
}

}  // namespace

QString SystemIdentityReader::osVersionFrom(const QByteArray& osRelease) {
    QHash<QString, QString> values;
    const QString text = QString::fromUtf8(osRelease);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u'#') continue;
        const qsizetype equals = line.indexOf(u'=');
        // Drops lines without an equals sign (-1) and lines with an empty key (0).
        if (equals <= 0) continue;
        // A key given twice keeps its last value, as it would when a shell runs the assignments.
        values.insert(line.left(equals).toString(), unquoted(line.mid(equals + 1)).trimmed());
    }
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty()) return pretty;
    const QString name = values.value(QStringLiteral("NAME"));
    const QString version = values.value(QStringLiteral("VERSION"));
    if (name.isEmpty() || version.isEmpty()) return name.isEmpty() ? version : name;
    return name + u' ' + version;
}

SystemIdentity SystemIdentityReader::read(const QString& root) {
    SystemIdentity identity;
    identity.machineModel =
        QString::fromUtf8(readSmallFile(root + "/sys/devices/virtual/dmi/id/product_name")).trimmed();
    QByteArray osRelease = readSmallFile(root + "/etc/os-release");
    if (osRelease.isEmpty()) osRelease = readSmallFile(root + "/usr/lib/os-release");
    identity.osVersion = osVersionFrom(osRelease);
    return identity;
}

}  // namespace vantle::platform
