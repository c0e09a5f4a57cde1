/*
 * Reads desktop entry files and turns their Exec lines into argument lists. parse gathers the raw
 * keys of the main group, picks translations and undoes the string escapes; splitting Exec into
 * arguments waits until commandLine is called. Both application lookups walk applicationFolders in
 * order, so the first file with a given id decides. What they return has already passed
 * commandLine once.
 */
#include "platform/desktop_entry.h"

#include "platform/paths.h"
#include "platform/untrusted_file.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace vantle::platform {

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

// The escapes of the string and localestring types.
QString unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and stays. Unknown pairs keep both
        // characters as well, so "\$" in an Exec value reaches tokens unchanged and is resolved
        // there.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default:
            out += u'\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// The keys of the "[Desktop Entry]" group, raw ("Name[de]" is a key of its own).
std::optional<QHash<QString, QString>> entryGroup(const QByteArray& text) {
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool found = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            // Any other header, such as "[Desktop Action new]", switches collecting off, so that
            // group's Name and Exec cannot stand in for the main ones.
            inGroup = line == kGroup;
            found = found || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key counts.
        if (!keys.contains(key)) keys.insert(key, line.mid(equals + 1).trimmed());
    }
    // A group without keys still counts as found; its callers then see empty values.
    if (!found) return std::nullopt;
    return keys;
}

QString localized(const QHash<QString, QString>& keys, const QString& key, const QString& language) {
    if (!language.isEmpty()) {
        // Encoding and modifier are cut off, then the tags go from narrow to broad: "de_DE.UTF-8"
        // tries "Name[de_DE]", then "Name[de]", then plain "Name".
        const QString bare = language.section(u'.', 0, 0).section(u'@', 0, 0);
        for (const QString& tag : {bare, bare.section(u'_', 0, 0)}) {
            const auto it = keys.constFind(key + u'[' + tag + u']');
            if (it != keys.constEnd()) return unescaped(*it);
        }
    }
    return unescaped(keys.value(key));
}

// Codes that stand for files, or are deprecated. No file is passed on a start from here, so
// splitExec drops them.
bool isFileCode(QChar code) { return QStringView(u"fFuUdDnNvm").contains(code); }

// One argument before its field codes are expanded. `quoted` is set when any part of it stood in
// quotes, and it keeps splitExec from expanding codes in the whole argument.
struct Token {
    QString text;
    bool quoted = false;
};

// Arguments as written: split at blanks, double quotes grouping and their
// backslash escapes resolved. Nothing when a quote is left open.
std::optional<QList<Token>> tokens(const QString& exec) {
    QList<Token> out;
    Token current;
    // Kept apart from the text so that an empty pair of quotes still yields an argument, an empty
    // one.
    bool inToken = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            // Inside quotes a backslash escapes only these four characters; before any other it
            // stands for itself.
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current.text += exec[++i];
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            // The exchange also resets `quoted`, so the mark does not carry over to the next
            // argument.
            if (inToken) out.append(std::exchange(current, Token{}));
            inToken = false;
            continue;
        }
        inToken = true;
        if (c == u'"') {
            // Quotes may open in the middle of an argument and closing them does not end it: a"b
            // c"d is the one argument "ab cd".
            inQuotes = true;
            current.quoted = true;
        } else {
            current.text += c;
        }
    }
    if (inQuotes) return std::nullopt;
    if (inToken) out.append(current);
    return out;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) { return read(path, QLocale::system().name()); }

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& language) {
    const UntrustedFile::Contents file = UntrustedFile::read(path, kMaxFileBytes);
    if (!file.ok()) return std::nullopt;
    return parse(file.bytes, path, language);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text, const QString& path, const QString& language) {
    const auto keys = entryGroup(text);
    if (!keys) return std::nullopt;
    DesktopEntry entry;
    entry.m_path = path;
    // The file name serves as the id for now; findApplication and installedApplications replace it
    // with the id they looked up or built.
    entry.m_id = path.section(u'/', -1);
    entry.m_type = unescaped(keys->value(QStringLiteral("Type")));
    entry.m_name = localized(*keys, QStringLiteral("Name"), language);
    entry.m_icon = localized(*keys, QStringLiteral("Icon"), language);
    entry.m_exec = unescaped(keys->value(QStringLiteral("Exec")));
    entry.m_workingDirectory = unescaped(keys->value(QStringLiteral("Path")));
    // Only the exact text "true" switches a flag on; a missing key or another spelling leaves it
    // off.
    entry.m_hidden = keys->value(QStringLiteral("Hidden")) == u"true";
    entry.m_noDisplay = keys->value(QStringLiteral("NoDisplay")) == u"true";
    entry.m_terminal = keys->value(QStringLiteral("Terminal")) == u"true";
    return entry;
}

QStringList DesktopEntry::applicationFolders() {
    // The order is the precedence: the user's own folder, then the system ones as listed. Cleaning
    // the paths makes "/usr/share/" and "/usr/share" the same folder, so it is searched once.
    QStringList folders{Paths::dataHome() + QStringLiteral("/applications")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!folders.contains(folder)) folders.append(folder);
    }
    return folders;
}

std::optional<DesktopEntry> DesktopEntry::findApplication(const QString& id) {
    // An id never names a path: no folder steps, no hidden files.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.') || !id.endsWith(QStringLiteral(".desktop"))) {
        return std::nullopt;
    }
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + u'/' + id;
        if (!QFileInfo::exists(path)) continue;
        auto entry = read(path);
        // The first file with this id settles the answer even when it is unusable. A user's copy
        // with Hidden=true thus switches the system's entry off instead of falling through to it.
        if (!entry || entry->m_type != u"Application" || entry->m_hidden || !entry->commandLine()) return std::nullopt;
        entry->m_id = id;
        return entry;
    }
    return std::nullopt;
}

QList<DesktopEntry> DesktopEntry::installedApplications(const QString& language) {
    const QString lang = language.isEmpty() ? QLocale::system().name() : language;
    QList<DesktopEntry> out;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // A file in a subfolder gets an id with dashes: "tools/edit.desktop" becomes
            // "tools-edit.desktop".
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            if (seen.contains(id)) continue;
            // A hidden entry still hides the same id further down the list.
            seen.insert(id);
            auto entry = read(path, lang);
            // NoDisplay and Terminal keep an entry out of this list only; findApplication does not
            // test them.
            if (!entry || entry->m_type != u"Application" || entry->m_hidden || entry->m_noDisplay ||
                entry->m_terminal || !entry->commandLine()) {
                continue;
            }
            entry->m_id = id;
            // ".desktop" is 8 characters long, so "edit.desktop" is shown as "edit".
            if (entry->m_name.isEmpty()) entry->m_name = id.chopped(8);
            out.append(*entry);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares runs of digits as numbers, which puts "Disk 9" before "Disk 10".
    collator.setNumericMode(true);
    std::sort(out.begin(), out.end(),
              [&collator](const DesktopEntry& a, const DesktopEntry& b) { return collator(a.m_name, b.m_name); });
    return out;
}

std::optional<QStringList> DesktopEntry::commandLine() const { return splitExec(m_exec, m_name, m_icon, m_path); }

std::optional<QStringList> DesktopEntry::splitExec(const QString& exec, const QString& name, const QString& icon,
                                                   const QString& path) {
    // Splitting comes before expansion, so a name or path with blanks stays within one argument,
    // and a "%" inside it is not expanded again.
    const auto written = tokens(exec);
    if (!written) return std::nullopt;
    QStringList arguments;
    for (const Token& token : *written) {
        // Codes inside quotes are left alone, as the Desktop Entry rules ask.
        if (token.quoted) {
            arguments.append(token.text);
            continue;
        }
        // Standing alone, the code becomes two arguments, or none without an icon. Within a longer
        // argument the loop below puts in just the icon's name.
        if (token.text == u"%i") {
            if (!icon.isEmpty()) arguments << QStringLiteral("--icon") << icon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < token.text.size(); ++i) {
            const QChar c = token.text[i];
            // A "%" at the very end has no code after it and is kept.
            if (c != u'%' || i + 1 == token.text.size()) {
                expanded += c;
                continue;
            }
            // With the name "Edit", "--title=%c%%" becomes "--title=Edit%". "%U" adds nothing, and
            // an unknown code such as "%z" stays as written.
            const QChar code = token.text[++i];
            if (code == u'%') expanded += u'%';
            else if (code == u'c') expanded += name;
            else if (code == u'k') expanded += path;
            else if (code == u'i') expanded += icon;
            else if (!isFileCode(code)) expanded += QStringView(token.text).mid(i - 1, 2);
        }
        // An argument made only of codes that stand for no file is no argument.
        if (!expanded.isEmpty()) arguments.append(expanded);
    }
    // A quoted empty argument is kept above, so the first one is tested as well: callers take it
    // as the program.
    if (arguments.isEmpty() || arguments.constFirst().isEmpty()) return std::nullopt;
    return arguments;
}

}  // namespace vantle::platform
